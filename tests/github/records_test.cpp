// Strict reading of the GitHub records and their interface form: every required key, every
// wrong type and every null where none is allowed makes the record unreadable.
#include <gtest/gtest.h>

#include <functional>

#include "github/account_record.h"
#include "github/listing_records.h"
#include "github/repository_record.h"
#include "sample_records.h"

namespace tw::githubtest {
namespace {

using Edit = std::function<void(Json&)>;

// Takes the value by copy, so an edit never reaches the caller's object and each table case starts
// from its own unedited sample.
Json edited(Json value, const Edit& edit) {
  edit(value);
  return value;
}

TEST(GitHubRecords, ARepositoryIsAnsweredWithEveryKeyInOrder) {
  // The sample is built with fork false and no parent, so both are set here to give the answer
  // something to show. The parent's id of 7 must not appear in the answer, which keeps just its
  // fullName.
  Json repo = sample_repository(42, "ana", "demo");
  repo["fork"] = true;
  repo["parent"] = Json{{"full_name", "eva/demo"}, {"id", 7}};
  auto read = github::read_clone_repository(repo);
  ASSERT_TRUE(read);
  // The comparison is on the dumped text, so key order and the unescaped accent count as much as
  // the values. An extra GitHub key leaking into the answer would fail it too.
  EXPECT_EQ(github::to_json(*read).dump(),
            R"({"id":42,"name":"demo","fullName":"ana/demo","description":"Mi primer repositorio en GitHub, con )"
            R"(acentos: canción","private":false,"fork":true,"parent":{"fullName":"eva/demo"},)"
            R"("htmlUrl":"https://github.com/ana/demo","cloneUrl":"https://github.com/ana/demo.git",)"
            R"("sshUrl":"git@github.com:ana/demo.git","updatedAt":"2026-03-01T10:20:30Z",)"
            R"("owner":{"login":"ana","avatarUrl":"https://avatars.githubusercontent.com/u/583231?v=4"}})");
}

TEST(GitHubRecords, OptionalRepositoryKeysDefaultAndEverythingElseIsRequired) {
  // These edits start from a sample with fork false and no parent. That is why the loop can expect
  // the same fork and parent after each of them, whichever key was touched.
  const std::vector<std::pair<std::string, Edit>> readable = {
      {"no fork", [](Json& r) { r.erase("fork"); }},
      {"no description", [](Json& r) { r.erase("description"); }},
      {"null description", [](Json& r) { r["description"] = nullptr; }},
      {"null parent", [](Json& r) { r["parent"] = nullptr; }},
      {"owner without avatar", [](Json& r) { r["owner"].erase("avatar_url"); }},
      {"owner with null avatar", [](Json& r) { r["owner"]["avatar_url"] = nullptr; }},
  };
  for (const auto& [what, edit] : readable) {
    auto read = github::read_clone_repository(edited(sample_repository(1), edit));
    ASSERT_TRUE(read) << what;
    Json answer = github::to_json(*read);
    EXPECT_FALSE(answer["fork"].get<bool>()) << what;
    EXPECT_TRUE(answer["parent"].is_null()) << what;
    // An optional value that is absent still keeps its key in the answer, as null or false. The 12
    // keys are the ones spelled out in the test above, so a dropped key shows up as 11.
    EXPECT_EQ(answer.size(), 12u) << what;
  }

  std::vector<std::pair<std::string, Edit>> unreadable;
  // Nine required keys with two edits each, one that removes the key and one that nulls it, give
  // 18 unreadable cases.
  for (const char* key :
       {"id", "name", "full_name", "private", "html_url", "clone_url", "ssh_url", "updated_at", "owner"}) {
    // The key is captured by value because the edit runs long after this loop has ended. The
    // pointer itself stays good, since it points to a string literal.
    unreadable.emplace_back(std::string("no ") + key, [key](Json& r) { r.erase(key); });
    unreadable.emplace_back(std::string("null ") + key, [key](Json& r) { r[key] = nullptr; });
  }
  // Absent and null are not the same here: a record without fork reads as false, yet a null fork
  // is refused, while description and parent accept null. A wrong type is refused even for the
  // optional keys.
  const std::vector<std::pair<std::string, Edit>> more = {
      {"null fork", [](Json& r) { r["fork"] = nullptr; }},
      {"text id", [](Json& r) { r["id"] = "1"; }},
      {"negative id", [](Json& r) { r["id"] = -1; }},
      {"fractional id", [](Json& r) { r["id"] = 1.5; }},
      {"number name", [](Json& r) { r["name"] = 5; }},
      {"text private", [](Json& r) { r["private"] = "false"; }},
      {"number fork", [](Json& r) { r["fork"] = 0; }},
      {"array description", [](Json& r) { r["description"] = Json::array(); }},
      {"parent without full_name",
       [](Json& r) {
         // The parent has a key, but not the one that is read. A parent that is present and not
         // null must carry full_name.
         r["parent"] = Json{{"name", "x"}};
       }},
      {"parent as text", [](Json& r) { r["parent"] = "eva/demo"; }},
      {"empty parent", [](Json& r) { r["parent"] = Json::object(); }},
      {"owner without login", [](Json& r) { r["owner"].erase("login"); }},
      {"owner as text", [](Json& r) { r["owner"] = "ana"; }},
      {"number avatar", [](Json& r) { r["owner"]["avatar_url"] = 3; }},
      {"array instead of object", [](Json& r) { r = Json::array({r}); }},
  };
  unreadable.insert(unreadable.end(), more.begin(), more.end());
  // Each edit gets a fresh sample, so one failing case cannot disturb the next, and the case name
  // is printed with the failure.
  for (const auto& [what, edit] : unreadable)
    EXPECT_FALSE(github::read_clone_repository(edited(sample_repository(1), edit))) << what;
}

TEST(GitHubRecords, TheAccountCopiesTheUserAndNullsWhatIsMissing) {
  struct Case {
    std::string body;
    std::string answer;  // empty: unreadable
  };
  // Only id and login are required. A missing or null name or avatar_url becomes null in the
  // answer, a wrong type in either is refused, and an unknown key such as plan is dropped.
  const Case cases[] = {
      {R"({"id":1,"login":"ana","name":"Ana","avatar_url":"https://a/x","plan":{}})",
       R"({"id":1,"login":"ana","name":"Ana","avatarUrl":"https://a/x"})"},
      {R"({"id":1,"login":"ana"})", R"({"id":1,"login":"ana","name":null,"avatarUrl":null})"},
      {R"({"id":1,"login":"ana","name":null,"avatar_url":null})",
       R"({"id":1,"login":"ana","name":null,"avatarUrl":null})"},
      {R"({"login":"ana"})", ""},
      {R"({"id":1})", ""},
      {R"({"id":"1","login":"ana"})", ""},
      {R"({"id":1,"login":"ana","name":7})", ""},
      {R"({"id":1,"login":"ana","avatar_url":false})", ""},
      {R"([{"id":1,"login":"ana"}])", ""},
  };
  for (const Case& c : cases) {
    auto user = github::read_github_user(Json::parse(c.body));
    // An empty text can mark the unreadable cases because a dumped account is at least a pair of
    // braces.
    if (c.answer.empty()) {
      EXPECT_FALSE(user) << c.body;
    } else {
      // ASSERT rather than EXPECT, because the next line dereferences the result.
      ASSERT_TRUE(user) << c.body;
      EXPECT_EQ(github::account_json(*user).dump(), c.answer);
    }
  }
}

TEST(GitHubRecords, ListingElementsNeedTheirKeysAsTexts) {
  struct Case {
    // One signature for four readers lets a single table cover them. Here a refusal is nullopt,
    // not an empty text.
    std::function<std::optional<std::string>(const Json&)> read;
    std::string body;
    std::optional<std::string> answer;
  };
  // The organization and licence readers return records, so these two wrappers turn a record into
  // its dumped interface form. The branch readers already return a text and go into the table
  // unwrapped.
  auto organization = [](const Json& v) -> std::optional<std::string> {
    auto read = github::read_organization(v);
    if (!read) return std::nullopt;
    return github::to_json(*read).dump();
  };
  auto license = [](const Json& v) -> std::optional<std::string> {
    auto read = github::read_license_template(v);
    if (!read) return std::nullopt;
    return github::to_json(*read).dump();
  };
  // An organization may lack its avatar, but a licence needs both key and name. The bare text
  // "main" is refused as a branch, since the name must come from an object.
  const Case cases[] = {
      {organization, R"({"login":"acme","avatar_url":"https://a/o","id":3})",
       R"({"login":"acme","avatarUrl":"https://a/o"})"},
      {organization, R"({"login":"acme"})", R"({"login":"acme","avatarUrl":null})"},
      {organization, R"({"login":"acme","avatar_url":null})", R"({"login":"acme","avatarUrl":null})"},
      {organization, R"({"avatar_url":"https://a/o"})", std::nullopt},
      {organization, R"({"login":null})", std::nullopt},
      {license, R"({"key":"mit","name":"MIT License","spdx_id":"MIT","url":null})",
       R"({"key":"mit","name":"MIT License"})"},
      {license, R"({"key":"mit"})", std::nullopt},
      {license, R"({"key":"mit","name":null})", std::nullopt},
      {license, R"({"key":1,"name":"x"})", std::nullopt},
      {github::read_branch_name, R"({"name":"main","protected":false})", "main"},
      {github::read_branch_name, R"({"name":null})", std::nullopt},
      {github::read_branch_name, R"({"commit":{}})", std::nullopt},
      {github::read_branch_name, R"("main")", std::nullopt},
      {github::read_default_branch, R"({"default_branch":"trunk","id":1})", "trunk"},
      {github::read_default_branch, R"({"default_branch":null})", std::nullopt},
      {github::read_default_branch, R"({"default_branch":["main"]})", std::nullopt},
  };
  // Comparing optionals checks both halves at once: nullopt equals nothing but nullopt, so an
  // unexpected refusal and a wrong text both fail.
  for (const Case& c : cases) EXPECT_EQ(c.read(Json::parse(c.body)), c.answer) << c.body;
}

}  // namespace
}  // namespace tw::githubtest
