// The pull-request commands against a fake GitHub API on 127.0.0.1: the requests they send,
// the answers they make of GitHub's bodies, the order of their checks, and their failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../github_fixture.h"
#include "core/text.h"
#include "github/pull_requests/pull_request_commands.h"
#include "github/pull_requests/validators.h"
#include "sample_answers.h"

namespace tw::githubtest {
namespace {

namespace gh = tw::github;
namespace samples = tw::github::samples;

// Runs the pull-request commands against the fixture's fake GitHub and checks the requests sent,
// the records or sentences answered, and the order of the checks. What holds for the commands
// alike is tested by looping over the commands() table; what is special to one is tested by
// calling it directly. Nobody signs in for these tests, so each one calls sign_in() itself or
// stays signed out on purpose. The usual order is sign-in, then the server's reply, then the call,
// then the recorded requests, which keep adding up within a test.
const std::string kSha(40, 'c');

// One command with fixed, valid arguments.
struct Command {
  // Also the key into the table of bad bodies in UnreadableAnswersAreRefusedWhole, so a new or
  // renamed command needs its entry there.
  const char* name;
  // Takes the API as an argument so that a test can pass one with a different root, as
  // NoAnswerIsTheConnectionSentence does.
  std::function<Result<Json>(const gh::GitHubApi&)> run;
  // Tests also branch on this: POST marks the creation, which gets a 201 and has its own missing
  // sign-in sentence.
  std::string method;
  std::string target;
  Json good_body;  // a 2xx body GitHub could send
};

// The arguments and the target of an entry belong together: changing the owner, number, filter or
// hash in one means changing it in the other. The arguments must also pass the checks, so the
// creation has different head and base branches and a title that is not blank.
std::vector<Command> commands() {
  return {
      {"create",
       [](const gh::GitHubApi& api) {
         return gh::create_pull_request(api, {"ana", "demo", "feature/x", "main", " Título ", "", false});
       },
       "POST", "/repos/ana/demo/pulls", samples::pull_request(9)},
      {"get", [](const gh::GitHubApi& api) { return gh::get_pull_request(api, "ana", "demo", 9); }, "GET",
       "/repos/ana/demo/pulls/9", samples::pull_request(9)},
      {"list", [](const gh::GitHubApi& api) { return gh::list_pull_requests(api, "ana", "demo", "open"); }, "GET",
       "/repos/ana/demo/pulls?state=open&sort=updated&direction=desc&per_page=50",
       Json::array({samples::pull_request(9)})},
      {"review comments", [](const gh::GitHubApi& api) { return gh::list_review_comments(api, "ana", "demo", 9); },
       "GET", "/repos/ana/demo/pulls/9/comments?per_page=100", Json::array({samples::review_comment(1)})},
      {"issue comments", [](const gh::GitHubApi& api) { return gh::list_issue_comments(api, "ana", "demo", 9); }, "GET",
       "/repos/ana/demo/issues/9/comments?per_page=100&sort=updated&direction=desc",
       Json::array({samples::issue_comment(1)})},
      {"check runs", [](const gh::GitHubApi& api) { return gh::list_check_runs(api, "ana", "demo", kSha); }, "GET",
       "/repos/ana/demo/commits/" + kSha + "/check-runs?per_page=100&filter=latest",
       Json{{"total_count", 1}, {"check_runs", Json::array({samples::check_run(1)})}}},
  };
}

class PullRequestCommands : public GitHubApiTest {};

TEST_F(PullRequestCommands, EachCommandSendsItsRequestWithTheStoredTokenAndAnswersTheRecord) {
  sign_in("gho_stored");
  for (const Command& command : commands()) {
    SCOPED_TRACE(command.name);
    // The line break after the JSON must be accepted; other text after it is refused, as the
    // unreadable answers show.
    answer(command.method == "POST" ? 201 : 200, command.good_body.dump() + "\n");
    const std::size_t before = server_.requests().size();
    auto answered = command.run(api());
    ASSERT_TRUE(answered) << answered.error();
    // A local copy, so that `sent` stays valid until the end of this turn.
    auto requests = server_.requests();
    ASSERT_EQ(requests.size(), before + 1);
    const HttpRequest& sent = requests.back();
    EXPECT_EQ(sent.method, command.method);
    EXPECT_EQ(sent.target, command.target);
    EXPECT_EQ(sent.headers.at("authorization"), "Bearer gho_stored");
    // The content type goes with a posted body, so the GET requests must not have one.
    EXPECT_EQ(sent.headers.contains("content-type"), command.method == "POST");
    if (command.method == "GET") {
      EXPECT_EQ(sent.body, "");
    }
  }
}

TEST_F(PullRequestCommands, CreationPostsTheBodyAndAnswersTheNewPullRequest) {
  sign_in();
  answer(201, samples::pull_request(12).dump());
  // "Main" and "main" differ only in case and count as two branches. The title is trimmed to
  // "Arreglo", while the body of two spaces is sent as it is.
  auto created = gh::create_pull_request(api(), {"ana", "demo", "Main", "main", "  Arreglo  ", "  ", true});
  ASSERT_TRUE(created) << created.error();
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].headers.at("content-type"), "application/json");
  // Compared as text, which also fixes the order of the keys, the owner put before the head
  // branch, and draft as a real boolean.
  EXPECT_EQ(server_.requests()[0].body,
            R"({"title":"Arreglo","body":"  ","head":"ana:Main","base":"main","draft":true})");
  EXPECT_EQ(created.value()["number"], 12);
  EXPECT_EQ(created.value()["htmlUrl"], "https://github.com/ana/demo/pull/12");
  // The answer is made from GitHub's reply, not from the arguments: the head is the sample's
  // "feature/12", although "Main" was sent.
  EXPECT_EQ(created.value()["head"].dump(), R"({"ref":"feature/12","sha":"aaaa12"})");
}

TEST_F(PullRequestCommands, ReadingCommandsAnswerTheInterfaceForms) {
  sign_in();
  // The numbers run 3, 2 so that the test would notice a list sorted by number instead of kept in
  // GitHub's order.
  answer(200, Json::array({samples::pull_request(3), samples::pull_request(2)}).dump());
  auto listed = gh::list_pull_requests(api(), "ana", "demo", "all");
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ(listed.value().size(), 2u);
  EXPECT_EQ(listed.value()[0]["number"], 3);
  EXPECT_EQ(listed.value()[1]["reviewComments"], 4);

  // A null user is allowed and answered as "usuario eliminado", and a null line stays null.
  // Neither makes the answer unreadable.
  answer(200, Json::array({samples::with(samples::review_comment(4), {{"user", nullptr}, {"line", nullptr}})}).dump());
  auto reviews = gh::list_review_comments(api(), "ana", "demo", 1);
  ASSERT_TRUE(reviews) << reviews.error();
  EXPECT_EQ(reviews.value().dump(),
            R"([{"id":4,"author":"usuario eliminado","body":"Revisa 4","createdAt":"2026-03-01T10:00:04Z",)"
            R"("htmlUrl":"https://github.com/ana/demo/pull/1#discussion_r4","kind":"review",)"
            R"("path":"src/main.cpp","line":null}])");

  // A null body becomes an empty string, so the interface gets text either way. The path reads as
  // null for this kind of comment.
  answer(200, Json::array({samples::with(samples::issue_comment(5), {{"body", nullptr}})}).dump());
  auto conversation = gh::list_issue_comments(api(), "ana", "demo", 1);
  ASSERT_TRUE(conversation) << conversation.error();
  EXPECT_EQ(conversation.value()[0]["body"], "");
  EXPECT_EQ(conversation.value()[0]["kind"], "conversation");
  EXPECT_EQ(conversation.value()[0]["path"], nullptr);

  // White space inside and after the empty array is still valid JSON and must not be taken for an
  // unreadable answer.
  for (const char* empty : {"[]", " [ ]\r\n"}) {
    answer(200, empty);
    auto none = gh::list_issue_comments(api(), "ana", "demo", 1);
    ASSERT_TRUE(none) << none.error();
    EXPECT_EQ(none.value().dump(), "[]");
  }
  answer(200, R"({"total_count":0,"check_runs":[]})");
  // A hash of 64 characters is accepted as well as one of 40, and its capitals reach the target
  // unchanged. The answer is the bare list, without total_count.
  auto no_runs = gh::list_check_runs(api(), "ana", "demo", std::string(64, 'F'));
  ASSERT_TRUE(no_runs) << no_runs.error();
  EXPECT_EQ(no_runs.value().dump(), "[]");
  EXPECT_EQ(server_.requests().back().target,
            "/repos/ana/demo/commits/" + std::string(64, 'F') + "/check-runs?per_page=100&filter=latest");
}

// A failed check answers at once: no sign-in is read and nothing is sent, also when a sign-in
// is stored, and also when none is (the check's message wins over the sign-in sentence).
TEST_F(PullRequestCommands, ChecksComeBeforeTheSignInAndTheRequest) {
  struct Case {
    std::function<Result<Json>(const gh::GitHubApi&)> run;
    std::string message;
  };
  const std::string path = std::string(gh::kInvalidRepositoryPath);
  // Several cases are wrong in more than one way, to fix which message wins. The first has a bad
  // owner, bad and equal branches and an empty title, and must answer the path. "OPEN" with a bad
  // owner also answers the path. The branches are compared only once each is valid, and a title of
  // a space and a tab counts as empty.
  const Case cases[] = {
      {[](auto& api) {
         return gh::create_pull_request(api, {"..", "demo", "-x", "-x", "", "", false});
       },
       path},
      {[](auto& api) {
         return gh::create_pull_request(api, {"ana", "demo", "a..b", "main", "T", "", false});
       },
       "La rama de origen no es válida."},
      {[](auto& api) {
         return gh::create_pull_request(api, {"ana", "demo", "main", "a:b", "T", "", false});
       },
       "La rama base no es válida."},
      {[](auto& api) {
         return gh::create_pull_request(api, {"ana", "demo", "x", "main", " \t", "", false});
       },
       "El título debe tener entre 1 y 256 caracteres."},
      {[](auto& api) {
         return gh::create_pull_request(api, {"ana", "demo", "main", "main", "T", "", false});
       },
       "La rama de origen y la rama base deben ser distintas."},
      {[](auto& api) { return gh::get_pull_request(api, ".", "demo", 1); }, path},
      {[](auto& api) { return gh::list_pull_requests(api, "an a", "demo", "OPEN"); }, path},
      {[](auto& api) { return gh::list_pull_requests(api, "ana", "demo", " open"); },
       "El filtro de Pull Requests no es válido."},
      {[](auto& api) { return gh::list_review_comments(api, "ana", std::string(101, 'r'), 1); }, path},
      {[](auto& api) { return gh::list_issue_comments(api, "ana", "", 1); }, path},
      {[](auto& api) { return gh::list_check_runs(api, ".", "demo", kSha); }, path},
      {[](auto& api) { return gh::list_check_runs(api, "ana", "demo", kSha.substr(1)); },
       "GitHub devolvió una referencia de commit no válida."},
  };
  // The server is ready to answer, so the empty record at the end shows that nothing was sent.
  answer(200, "[]");
  // Signed out comes first, because the store starts empty and the second turn fills it.
  for (bool signed_in : {false, true}) {
    if (signed_in) sign_in();
    // Reset after sign_in(), so that the count covers just the calls of this turn.
    store_.reads = 0;
    for (const Case& c : cases) {
      auto answered = c.run(api());
      ASSERT_FALSE(answered) << c.message;
      EXPECT_EQ(answered.error(), c.message);
    }
    EXPECT_EQ(store_.reads, 0);
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(PullRequestCommands, WithoutASignInNothingIsSentAndEachCommandSaysSo) {
  answer(200, "[]");
  for (const Command& command : commands()) {
    auto answered = command.run(api());
    ASSERT_FALSE(answered) << command.name;
    // Creating has a sentence of its own; the reading commands share the general one.
    EXPECT_EQ(answered.error(), command.method == "POST" ? "Conecta tu cuenta de GitHub antes de crear el Pull Request."
                                                         : "Conecta tu cuenta de GitHub antes de continuar.")
        << command.name;
  }
  EXPECT_TRUE(server_.requests().empty());
  // A sign-in that cannot be read is the store's own sentence, not the missing sign-in's.
  sign_in();
  // The sign-in is stored but reading it fails. The test rules out the "connect your account" text
  // and leaves the store's own wording open.
  store_.fail_read = true;
  for (const Command& command : commands()) {
    auto answered = command.run(api());
    ASSERT_FALSE(answered) << command.name;
    EXPECT_EQ(answered.error().find("Conecta tu cuenta"), std::string::npos) << answered.error();
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(PullRequestCommands, RefusalsAnswerTheProviderErrorTextOfTheirStatusClass) {
  struct Case {
    int status;
    std::string body;
    std::string text;
  };
  // GitHub's message is added untouched: an empty one leaves the text ending in a space, and "
  // rate limited  " keeps its spaces. The `errors` list is not shown. A null message, HTML or two
  // JSON documents in a row count as no details.
  const Case cases[] = {
      {401, R"({"message":"Bad credentials"})",
       "La autorización de GitHub no es válida o expiró. Conecta tu cuenta de nuevo. (401) Bad credentials"},
      {403, R"({"message":"Resource not accessible by integration","documentation_url":"x"})",
       "GitHub rechazó la acción. Revisa los permisos del token y el acceso al repositorio. (403) Resource not "
       "accessible by integration"},
      {404, R"({"message":"Not Found"})",
       "GitHub no encontró el recurso o el token no tiene acceso a él. (404) Not Found"},
      {422, R"({"message":""})",
       "GitHub no pudo completar la solicitud. Revisa las ramas y los datos del Pull Request. (422) "},
      {422, R"({"message":"Validation Failed","errors":[{"message":"A pull request already exists"}]})",
       "GitHub no pudo completar la solicitud. Revisa las ramas y los datos del Pull Request. (422) Validation "
       "Failed"},
      {429, R"({"message":"  rate limited  "})",
       "GitHub limitó temporalmente las solicitudes. Inténtalo de nuevo más tarde. (429)   rate limited  "},
      {500, "<html><body>oops</body></html>",
       "GitHub no pudo completar la solicitud. (500) GitHub no devolvió más detalles."},
      {409, R"({"message":null})", "GitHub no pudo completar la solicitud. (409) GitHub no devolvió más detalles."},
      {400, R"({"message":"a"} {"message":"b"})",
       "GitHub no pudo completar la solicitud. (400) GitHub no devolvió más detalles."},
  };
  sign_in();
  // The server must see one request for each pair of command and case: six commands and nine cases
  // make 54.
  for (const Command& command : commands()) {
    for (const Case& c : cases) {
      answer(c.status, c.body);
      auto answered = command.run(api());
      ASSERT_FALSE(answered) << command.name << " " << c.status;
      EXPECT_EQ(answered.error(), c.text) << command.name;
    }
  }
  // A 401 is answered at once: no second request, no renewal.
  EXPECT_EQ(server_.requests().size(), commands().size() * std::size(cases));
}

// The text with `insert` put right after the first `after`: a key given twice in one object.
std::string repeated_key(std::string text, const std::string& after, const std::string& insert) {
  // Works on the text because a Json object cannot hold the same key twice. With "head":{ as
  // `after` and "ref":"x", as `insert`, the sample's own ref follows as the second one.
  const std::size_t at = text.find(after);
  // An ASSERT cannot be used here, since it returns nothing and this function returns a string.
  EXPECT_NE(at, std::string::npos);
  return text.insert(at + after.size(), insert);
}

TEST_F(PullRequestCommands, UnreadableAnswersAreRefusedWhole) {
  const std::string unreadable = "GitHub devolvió una respuesta que Tarnwick no pudo leer.";
  // Kept as text so that the cases can cut it short, double it or add to it, which a Json value
  // would not allow.
  const std::string pull = samples::pull_request(1).dump();
  const std::string review = samples::review_comment(1).dump();
  const std::string issue = samples::issue_comment(1).dump();
  const std::string run = samples::check_run(1).dump();
  // Keyed by the names in commands(). The bodies cover the wrong outer kind, text cut off or
  // followed by more, missing or null fields, negative or fractional numbers, keys given twice,
  // and one bad element beside a good one, which must refuse the whole list.
  const std::map<std::string, std::vector<std::string>> bad = {
      {"create",
       {"", "[]", "[" + pull + "]", pull + pull, pull + "\nx",
        samples::with(samples::pull_request(1), {{"draft", nullptr}}).dump(), R"({"number":1,"number":2})",
        repeated_key(pull, "\"head\":{", "\"ref\":\"x\",")}},
      {"get",
       {"null", pull.substr(0, pull.size() - 1), samples::without(samples::pull_request(1), {"user"}).dump(),
        samples::with(samples::pull_request(1), {{"comments", -1}}).dump()}},
      {"list",
       {pull, "{}", "[" + pull + ",null]", "[" + pull + "] []",
        "[" + samples::without(samples::pull_request(2), {"updated_at"}).dump() + "]"}},
      {"review comments",
       {"{}", "[" + samples::with(samples::review_comment(1), {{"id", -3}}).dump() + "]",
        "[" + samples::with(samples::review_comment(1), {{"id", 1.5}}).dump() + "]",
        "[" + review + "," + samples::without(samples::review_comment(2), {"html_url"}).dump() + "]",
        "[" + samples::with(samples::review_comment(1), {{"line", "3"}}).dump() + "]"}},
      {"issue comments",
       {"[" + samples::without(samples::issue_comment(1), {"created_at"}).dump() + "]",
        "[" + issue + "," + issue.substr(0, issue.size() - 1) + R"(,"id":3})" + "]"}},
      {"check runs",
       {"[]", R"({"total_count":1})", R"({"check_runs":null})",
        R"({"check_runs":[)" + samples::without(samples::check_run(1), {"status"}).dump() + "]}",
        R"({"check_runs":[)" + run + R"(],"check_runs":[]})"}},
  };
  sign_in();
  for (const Command& command : commands()) {
    // at() throws when a command has no entry, so a command added without bad bodies fails the
    // test instead of being skipped.
    for (const std::string& body : bad.at(command.name)) {
      // The status is 200, so the refusal can come only from the body.
      answer(200, body);
      auto answered = command.run(api());
      ASSERT_FALSE(answered) << command.name << ": " << body;
      EXPECT_EQ(answered.error(), unreadable) << command.name << ": " << body;
    }
  }
}

// A fake that pages as GitHub does: `per_page` items from the `page` asked for (1 when none).
HttpReply paged(const HttpRequest& request, std::size_t total, const std::function<Json(std::size_t)>& item,
                Json wrap(Json)) {
  // Used when the request names no size, so a command that left out per_page would get 30 items
  // and fail the counts below.
  std::size_t per_page = 30, page = 1;
  // Without a "?" find gives npos, and adding 1 wraps to 0: the whole target is taken, no pair
  // matches, and the defaults stay.
  const std::string query = request.target.substr(request.target.find('?') + 1);
  // Matching the start of each pair keeps "per_page=50" from being read as "page=50". The 9 and 5
  // are the lengths of the two prefixes.
  for (std::string_view pair : split(query, '&')) {
    if (pair.starts_with("per_page=")) per_page = std::stoul(std::string(pair.substr(9)));
    if (pair.starts_with("page=")) page = std::stoul(std::string(pair.substr(5)));
  }
  Json items = Json::array();
  // With 60 items and 50 a page, page 1 gives items 0 to 49 and page 2 gives 50 to 59. A page past
  // the end comes out empty.
  for (std::size_t i = (page - 1) * per_page; i < std::min(total, page * per_page); ++i) items.push_back(item(i));
  return HttpReply{200, wrap(std::move(items)).dump(), {}};
}

TEST_F(PullRequestCommands, OnlyTheFirstPageIsAskedFor) {
  sign_in();
  // Captures nothing, so it converts to the plain function pointer that paged() takes as `wrap`.
  auto as_is = [](Json items) { return items; };
  // 60 pull requests, newest update first: the 50 most recent come back.
  server_.set_handler([&](const HttpRequest& r) {
    return paged(
        r, 60, [](std::size_t i) { return samples::pull_request(60 - i); }, as_is);
  });
  auto pulls = gh::list_pull_requests(api(), "ana", "demo", "open");
  ASSERT_TRUE(pulls) << pulls.error();
  ASSERT_EQ(pulls.value().size(), 50u);
  EXPECT_EQ(pulls.value().front()["number"], 60);
  EXPECT_EQ(pulls.value().back()["number"], 11);

  // 150 comments are on offer and one page of 100 is taken, so the last id is 100.
  server_.set_handler([&](const HttpRequest& r) {
    return paged(
        r, 150, [](std::size_t i) { return samples::review_comment(i + 1); }, as_is);
  });
  auto reviews = gh::list_review_comments(api(), "ana", "demo", 1);
  ASSERT_TRUE(reviews) << reviews.error();
  ASSERT_EQ(reviews.value().size(), 100u);
  EXPECT_EQ(reviews.value().back()["id"], 100);

  // The total_count of 130 says there is more than the 100 sent, and the command must not go after
  // the rest.
  server_.set_handler([&](const HttpRequest& r) {
    return paged(
        r, 130, [](std::size_t i) { return samples::check_run(i + 1); },
        [](Json items) {
          return Json{{"total_count", 130}, {"check_runs", std::move(items)}};
        });
  });
  auto runs = gh::list_check_runs(api(), "ana", "demo", kSha);
  ASSERT_TRUE(runs) << runs.error();
  EXPECT_EQ(runs.value().size(), 100u);

  // One request each, none asking for a page.
  auto requests = server_.requests();
  // The replies above would have served a second page, so three requests for three commands show
  // that none was asked for.
  ASSERT_EQ(requests.size(), 3u);
  for (const HttpRequest& request : requests)
    for (std::string_view pair : split(request.target.substr(request.target.find('?') + 1), '&'))
      EXPECT_FALSE(pair.starts_with("page=")) << request.target;
}

// A token about to expire is renewed through the broker first; the renewed one is sent.
TEST_F(PullRequestCommands, AnExpiringSignInIsRenewedBeforeTheRequest) {
  // The token has a minute left by the fixed clock, which is close enough to the end to be renewed
  // first.
  sign_in("gho_old", kNow + 60, "ghr_refresh");
  broker_.reply_with(HttpReply{
      200,
      R"({"status":"complete","tokens":{"accessToken":"gho_new","refreshToken":"ghr_next","expiresIn":28800}})",
      {}});
  answer(200, R"({"check_runs":[]})");
  auto runs = gh::list_check_runs(api(), "ana", "demo", kSha);
  ASSERT_TRUE(runs) << runs.error();
  // One renewal and one GitHub request: the old token is not tried first.
  ASSERT_EQ(broker_.requests().size(), 1u);
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].headers.at("authorization"), "Bearer gho_new");
  // Checked before the pointer-like access below. The renewed token must also be saved, or the
  // next command would start again from the old one.
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->access_token, "gho_new");
}

// A redirect to plain http is never followed, so the token never leaves for it: the 3xx
// reads as a refusal of its own status class.
TEST_F(PullRequestCommands, ARedirectAwayFromHttpsIsNotFollowed) {
  sign_in("gho_secret");
  // This server would answer with a good body, so a client that followed the redirect would leave
  // a request in its record.
  LoopbackHttpServer elsewhere([](const HttpRequest&) { return HttpReply{200, "[]", {}}; });
  // The reply has an empty body, so the error text ends with the sentence for no details.
  server_.reply_with(HttpReply{307, "", {{"Location", elsewhere.origin() + "/steal"}}});
  for (const Command& command : commands()) {
    auto answered = command.run(api());
    ASSERT_FALSE(answered) << command.name;
    EXPECT_EQ(answered.error(), "GitHub no pudo completar la solicitud. (307) GitHub no devolvió más detalles.");
  }
  EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(PullRequestCommands, NoAnswerIsTheConnectionSentence) {
  sign_in();
  gh::GitHubApi closed = api();
  {
    // The server lives just for this block. Its address is copied into the root, and once the
    // block ends nothing listens there, so the commands below meet a refused connection and not an
    // HTTP status.
    LoopbackHttpServer gone;
    closed.root = gone.origin() + "/";
  }
  for (const Command& command : commands()) {
    auto answered = command.run(closed);
    ASSERT_FALSE(answered) << command.name;
    EXPECT_EQ(answered.error(), "No se pudo conectar de forma segura con GitHub.") << command.name;
  }
}

}  // namespace
}  // namespace tw::githubtest
