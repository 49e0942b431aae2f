// The checks made on a pull-request command's arguments and the requests they lead to.
#include "github/pull_requests/requests.h"

#include <gtest/gtest.h>

#include <string>

#include "github/pull_requests/validators.h"

namespace tw::github {
namespace {

// Exercises the argument checks one by one, then the functions that combine them into a
// PullRequestCall. Such a function returns either the message of the first failed check or the
// method, path segments, query pairs and optional body of a request. Nothing is sent, so the tests
// compare these parts directly. The messages are compared word for word, so changing a text means
// changing it here too.
constexpr const char* kPathMessage = "El remoto no contiene un owner o repositorio de GitHub válido.";
const std::string kSha40(40, 'a');

TEST(GitHubNames, RepositoryPathRule) {
  struct Case {
    std::string owner, repository;
    bool ok;
  };
  // Owner and repository follow one rule: 1 to 100 characters from ASCII letters, digits, dot,
  // dash and underscore. "." and ".." are refused because in a URL path they mean the current and
  // parent level, while "..." is an ordinary name. Refusing the percent sign keeps out "de%2Fmo",
  // which would decode to a name with a slash.
  const Case cases[] = {
      {"ana", "demo", true},
      {"A-z_0.9", "x", true},
      {std::string(100, 'o'), std::string(100, 'r'), true},
      {std::string(101, 'o'), "demo", false},
      {"ana", std::string(101, 'r'), false},
      {"", "demo", false},
      {"ana", "", false},
      {".", "demo", false},
      {"..", "demo", false},
      {"ana", "..", false},
      {"...", "demo", true},
      {"an a", "demo", false},
      {" ana", "demo", false},
      {"ana", "demo ", false},
      {"ana/x", "demo", false},
      {"ana", "de%2Fmo", false},
      {"añá", "demo", false},
      {"ana", "demo\n", false},
      {"-ana", "demo", true},  // left for GitHub to judge
  };
  for (const Case& c : cases) {
    Status s = validate_github_repository_path(c.owner, c.repository);
    EXPECT_EQ(s.ok(), c.ok) << c.owner << "/" << c.repository;
    // The message is the same whichever of the two parts is at fault.
    if (!s) {
      EXPECT_EQ(s.error(), kPathMessage);
    }
  }
}

TEST(GitHubNames, BranchRule) {
  struct Case {
    std::string name;
    bool ok;
  };
  // Names of 255 ASCII characters pass and 256 fail. Blanks are allowed inside but not at either
  // end, and the em space shows that this covers Unicode blanks. Control characters are refused
  // anywhere, including U+0085. The rule is looser than git's own: x.lock and a@{b pass here. In
  // the literals, the z after an escape such as \x01 is not a hexadecimal digit, so it ends the
  // escape.
  const Case cases[] = {
      {"main", true},
      {"feature/x", true},
      {"with blank", true},
      {"trailing/", true},
      {"trailing.", true},
      {"a@{b", true},
      {"x.lock", true},
      {"rama-ñ", true},
      {std::string(255, 'b'), true},
      {std::string(256, 'b'), false},
      {std::string(127, 'b') + "\xc3\xb1", true},  // 129 bytes
      {"", false},
      {" main", false},
      {"main ", false},
      {"main\t", false},
      {"\xe2\x80\x83main", false},  // an em space at the start
      {"-x", false},
      {"a..b", false},
      {"a//b", false},
      {"a:b", false},
      {"a~1", false},
      {"a^", false},
      {"a?", false},
      {"a*", false},
      {"a[b", false},
      {"a\\b", false},
      {"a\x01z", false},
      {"a\x7fz", false},
      {"a\xc2\x85z", false},  // U+0085
  };
  for (const Case& c : cases) {
    // The second argument is placed in the message after "La rama", so the same check can name
    // either branch.
    Status head = validate_github_branch_name(c.name, "de origen");
    Status base = validate_github_branch_name(c.name, "base");
    EXPECT_EQ(head.ok(), c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(head.error(), "La rama de origen no es válida.");
      EXPECT_EQ(base.error(), "La rama base no es válida.");
    }
  }
}

TEST(GitHubNames, TitlesCountCharactersNotBytes) {
  // This letter takes two bytes in UTF-8, so 256 of them make 512 bytes and must still pass. One
  // more "x" makes 257 characters and fails.
  const std::string n_tilde = "\xc3\xb1";
  std::string wide;
  for (int i = 0; i < 256; ++i) wide += n_tilde;
  EXPECT_TRUE(validate_pull_request_title("x"));
  EXPECT_TRUE(validate_pull_request_title(wide));
  EXPECT_TRUE(validate_pull_request_title(std::string(256, 't')));
  EXPECT_FALSE(validate_pull_request_title(wide + "x"));
  EXPECT_FALSE(validate_pull_request_title(std::string(257, 't')));
  EXPECT_EQ(validate_pull_request_title("").error(), "El título debe tener entre 1 y 256 caracteres.");
}

TEST(GitHubNames, StateFiltersAndCommitIdentifiers) {
  for (const char* state : {"open", "closed", "all"}) EXPECT_TRUE(validate_pull_request_state(state)) << state;
  // The filter must match exactly: case is not folded and blanks are not trimmed. "merged" is not
  // one of the filters.
  for (const char* state : {"Open", "OPEN", " open", "open ", "", "merged", "all\n"})
    EXPECT_EQ(validate_pull_request_state(state).error(), "El filtro de Pull Requests no es válido.") << state;
  // Only 40 or 64 hexadecimal digits pass, in either case or mixed; the last value is 20 + 20
  // digits.
  for (const std::string& sha :
       {kSha40, std::string(40, 'F'), std::string(64, '0'), std::string(20, 'a') + "0123456789ABCDEFabcd"})
    EXPECT_TRUE(validate_commit_sha(sha)) << sha;
  // The lengths on each side of 40 and 64 are tried, and then 40 characters that are not all
  // digits, so length alone is not enough.
  for (const std::string& sha :
       {std::string(39, 'a'), std::string(41, 'a'), std::string(63, 'a'), std::string(65, 'a'),
        " " + std::string(40, 'a'), std::string(39, 'a') + "g", std::string(), std::string(40, ' ')})
    EXPECT_EQ(validate_commit_sha(sha).error(), "GitHub devolvió una referencia de commit no válida.") << sha;
}

// The default branches differ because equal ones are refused. The body has blanks at both ends so
// that any trimming would show.
CreatePullRequestArgs creation(std::string head = "feature", std::string base = "main", std::string title = "T") {
  return {"ana", "demo", std::move(head), std::move(base), std::move(title), "  cuerpo  ", true};
}

TEST(PullRequestCalls, CreationSendsTheTrimmedTitleTheBodyAsGivenAndTheOwnerQualifiedHead) {
  auto call = create_pull_request_call(creation("feature/x", "main", " \t Título con espacios \n"));
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call.value().method, "POST");
  EXPECT_EQ(call.value().segments, (std::vector<std::string>{"repos", "ana", "demo", "pulls"}));
  EXPECT_TRUE(call.value().query.empty());
  ASSERT_TRUE(call.value().body);
  // Only the title loses its outer blanks; the body keeps its own. The head gains the owner,
  // "feature/x" becoming "ana:feature/x", while the base stays bare. The branch rule refuses a
  // colon, so the prefix has to be added after the head is checked.
  EXPECT_EQ(call.value().body->dump(),
            R"({"title":"Título con espacios","body":"  cuerpo  ","head":"ana:feature/x","base":"main","draft":true})");
}

TEST(PullRequestCalls, CreationChecksRunInOrderAndTheFirstFailureAnswers) {
  struct Case {
    CreatePullRequestArgs args;
    std::string message;
  };
  auto args = [](std::string owner, std::string head, std::string base, std::string title) {
    return CreatePullRequestArgs{
        std::move(owner), "demo", std::move(head), std::move(base), std::move(title), "", false};
  };
  // The order is repository, head, base, title, and last that the branches differ. The first row
  // breaks the first four rules and gets only the repository message. In the row with main twice
  // and a title of three blanks, the title trims to nothing and answers before the equal branches
  // do.
  const Case cases[] = {
      {args(".", "-x", "a..b", ""), kPathMessage},
      {args("..", "main", "dev", "T"), kPathMessage},
      {args(std::string(101, 'o'), "main", "dev", "T"), kPathMessage},
      {args("an a", "main", "dev", "T"), kPathMessage},
      {args("ana", " x", "a..b", ""), "La rama de origen no es válida."},
      {args("ana", "a//b", "main", "T"), "La rama de origen no es válida."},
      {args("ana", "main", "a~1", ""), "La rama base no es válida."},
      {args("ana", "main", "main", "   "), "El título debe tener entre 1 y 256 caracteres."},
      {args("ana", "main", "dev", std::string(257, 't')), "El título debe tener entre 1 y 256 caracteres."},
      {args("ana", "main", "main", "T"), "La rama de origen y la rama base deben ser distintas."},
  };
  for (const Case& c : cases) {
    auto call = create_pull_request_call(c.args);
    ASSERT_FALSE(call) << c.message;
    EXPECT_EQ(call.error(), c.message);
  }
  // Branches are compared with case, so Main and main count as different.
  auto differ_by_case = create_pull_request_call(args("ana", "Main", "main", "T"));
  ASSERT_TRUE(differ_by_case);
  EXPECT_EQ(differ_by_case.value().body->at("head"), "ana:Main");
  auto spaced = create_pull_request_call(args("ana", "con blanco", "main", "T"));
  EXPECT_TRUE(spaced);
}

TEST(PullRequestCalls, ReadingCallsNameTheirPathsAndQueryPairsInOrder) {
  using Segments = std::vector<std::string>;
  using Query = net::QueryPairs;
  struct Case {
    Result<PullRequestCall> call;
    Segments segments;
    Query query;
  };
  // The number has no lower limit here, so 0 is accepted, and the largest 64-bit value is written
  // out in full. Conversation comments use the "issues" path because GitHub treats a pull request
  // as an issue too. Pull requests are listed 50 to a page, the others 100. The commit keeps its
  // upper-case letters.
  const Case cases[] = {
      {get_pull_request_call("ana", "demo", 0), {"repos", "ana", "demo", "pulls", "0"}, {}},
      {get_pull_request_call("ana", "demo", 18446744073709551615ull),
       {"repos", "ana", "demo", "pulls", "18446744073709551615"},
       {}},
      {list_pull_requests_call("ana", "demo", "closed"),
       {"repos", "ana", "demo", "pulls"},
       {{"state", "closed"}, {"sort", "updated"}, {"direction", "desc"}, {"per_page", "50"}}},
      {review_comments_call("ana", "demo", 7),
       {"repos", "ana", "demo", "pulls", "7", "comments"},
       {{"per_page", "100"}}},
      {issue_comments_call("ana", "demo", 7),
       {"repos", "ana", "demo", "issues", "7", "comments"},
       {{"per_page", "100"}, {"sort", "updated"}, {"direction", "desc"}}},
      {check_runs_call("ana", "demo", std::string(40, 'A')),
       {"repos", "ana", "demo", "commits", std::string(40, 'A'), "check-runs"},
       {{"per_page", "100"}, {"filter", "latest"}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.call) << c.call.error();
    EXPECT_EQ(c.call.value().method, "GET");
    EXPECT_EQ(c.call.value().segments, c.segments);
    EXPECT_EQ(c.call.value().query, c.query);
    EXPECT_FALSE(c.call.value().body);
  }
}

TEST(PullRequestCalls, ReadingCallsCheckTheRepositoryFirst) {
  EXPECT_EQ(get_pull_request_call(".", "demo", 1).error(), kPathMessage);
  // Both arguments are wrong here and the repository message wins. The next line repairs the
  // repository, and the filter's message appears.
  EXPECT_EQ(list_pull_requests_call(".", "demo", "Open").error(), kPathMessage);
  EXPECT_EQ(list_pull_requests_call("ana", "demo", "Open").error(), "El filtro de Pull Requests no es válido.");
  EXPECT_EQ(review_comments_call("ana", "de mo", 1).error(), kPathMessage);
  EXPECT_EQ(issue_comments_call("ana", std::string(101, 'r'), 1).error(), kPathMessage);
  EXPECT_EQ(check_runs_call(std::string(101, 'o'), "demo", "bad").error(), kPathMessage);
  // The trailing blank makes 41 characters; it is refused, not trimmed.
  EXPECT_EQ(check_runs_call("ana", "demo", kSha40 + " ").error(),
            "GitHub devolvió una referencia de commit no válida.");
}

}  // namespace
}  // namespace tw::github
