#include "bitbucket/repository_record.h"

#include <gtest/gtest.h>

#include <functional>

namespace tw::bitbucket {
namespace {

Json base() {
  return Json{{"name", "app"},
              {"is_private", false},
              {"links",
               {{"clone", Json::array({{{"name", "ssh"}, {"href", "git@bitbucket.org:team/app.git"}},
                                       {{"name", "https"}, {"href", "https://1234@bitbucket.org/team/app.git"}}})},
                {"html", {{"href", "https://bitbucket.org/team/app"}}}}}};
}

Result<RepositorySummary> summarize(const Json& value, const std::string& workspace = "team") {
  auto repository = decode_repository(value);
  if (!repository) return Err(std::string("undecodable"));
  return summarize_bitbucket_repository(*repository, workspace);
}

TEST(BitbucketRepositoryRecord, DefaultsAndTheCleanedCloneAddress) {
  auto summary = summarize(base());
  ASSERT_TRUE(summary) << summary.error();
  EXPECT_EQ(
      to_json(summary.value()).dump(),
      R"({"uuid":"team/app","name":"app","fullName":"team/app","workspace":"team","description":null,)"
      R"("isPrivate":false,"webUrl":"https://bitbucket.org/team/app","cloneUrl":"https://bitbucket.org/team/app.git",)"
      R"("avatarUrl":null,"updatedAt":null,"projectKey":null,"projectName":null,"parentFullName":null})");
}

TEST(BitbucketRepositoryRecord, RefusalsAndDroppedDetails) {
  struct Case {
    std::function<void(Json&)> change;
    std::string expected;  // error text, or "ok:<key>=<value json>"
  };
  const Case cases[] = {
      {[](Json& j) { j.erase("links"); }, std::string(kNoLinks)},
      {[](Json& j) { j["links"] = nullptr; }, std::string(kNoLinks)},
      {[](Json& j) { j["links"]["clone"] = Json::array(); }, std::string(kBadCloneUrl)},
      {[](Json& j) { j["links"]["clone"] = nullptr; }, std::string(kBadCloneUrl)},
      {[](Json& j) { j["links"]["clone"][1]["name"] = "https "; }, std::string(kBadCloneUrl)},
      {[](Json& j) { j["links"]["clone"][1]["name"] = "HTTPS"; }, "ok:cloneUrl=\"https://bitbucket.org/team/app.git\""},
      {[](Json& j) {
         j["links"]["clone"] =
             Json::array({{{"name", "https"}}, {{"name", "https"}, {"href", "https://bitbucket.org/t/a"}}});
       },
       std::string(kBadCloneUrl)},
      // Bitbucket writes the account's user name into its clone links; it is dropped, a
      // password never is.
      {[](Json& j) { j["links"]["clone"][1]["href"] = "https://ana@bitbucket.org/team/app.git"; },
       "ok:cloneUrl=\"https://bitbucket.org/team/app.git\""},
      {[](Json& j) { j["links"]["clone"][1]["href"] = "https://ana:pw@bitbucket.org/team/app.git"; },
       std::string(kBadCloneUrl)},
      {[](Json& j) { j["links"]["clone"][1]["href"] = "https://ana@evil.example/team/app.git"; },
       std::string(kBadCloneUrl)},
      {[](Json& j) { j["links"]["html"]["href"] = "https://example.com/team/app"; }, std::string(kBadWebUrl)},
      {[](Json& j) { j["links"]["html"]["href"] = "https://bitbucket.org/team/app/src"; }, std::string(kBadWebUrl)},
      {[](Json& j) { j["links"]["html"]["href"] = "https://bitbucket.org:8443/team/app"; }, std::string(kBadWebUrl)},
      {[](Json& j) {
         j["links"]["html"] = nullptr;
         j["links"]["clone"] = Json::array();
       },
       std::string(kBadCloneUrl)},
      {[](Json& j) {
         j["links"]["avatar"] = {{"href", "https://evil.example/a.png"}};
       },
       "ok:avatarUrl=null"},
      {[](Json& j) {
         j["project"] = {{"key", "ABC_1-x"}};
       },
       "ok:projectKey=\"ABC_1-x\""},
      {[](Json& j) {
         j["project"] = {{"key", "AB C"}};
       },
       "ok:projectKey=null"},
      {[](Json& j) {
         j["project"] = {{"key", "ÄB"}};
       },
       "ok:projectKey=null"},
      {[](Json& j) {
         j["project"] = {{"key", ""}};
       },
       "ok:projectKey=null"},
      {[](Json& j) {
         j["project"] = {{"key", std::string(129, 'K')}};
       },
       "ok:projectKey=null"},
      {[](Json& j) {
         j["project"] = {{"name", "   "}};
       },
       "ok:projectName=null"},
      {[](Json& j) {
         j["project"] = {{"name", " Web "}};
       },
       "ok:projectName=\" Web \""},
      {[](Json& j) {
         j["parent"] = {{"full_name", ""}};
       },
       "ok:parentFullName=null"},
      {[](Json& j) { j["full_name"] = "other/app"; }, "ok:workspace=\"team\""},
      {[](Json& j) { j["full_name"] = ""; }, "ok:uuid=\"\""},
  };
  for (const Case& c : cases) {
    Json value = base();
    c.change(value);
    auto summary = summarize(value);
    if (c.expected.starts_with("ok:")) {
      ASSERT_TRUE(summary) << c.expected << ": " << summary.error();
      const std::string key = c.expected.substr(3, c.expected.find('=') - 3);
      EXPECT_EQ(to_json(summary.value())[key].dump(), c.expected.substr(c.expected.find('=') + 1)) << c.expected;
    } else {
      ASSERT_FALSE(summary) << c.expected;
      EXPECT_EQ(summary.error(), c.expected);
    }
  }
}

TEST(BitbucketRepositoryRecord, RequiredKeysAndTypes) {
  for (const char* key : {"name", "is_private"}) {
    Json value = base();
    value.erase(key);
    EXPECT_FALSE(decode_repository(value)) << key;
    value = base();
    value[key] = nullptr;
    EXPECT_FALSE(decode_repository(value)) << key;
  }
  Json wrong = base();
  wrong["description"] = 3;
  EXPECT_FALSE(decode_repository(wrong));
}

}  // namespace
}  // namespace tw::bitbucket
