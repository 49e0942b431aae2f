#include "net/api_url.h"

#include <gtest/gtest.h>

namespace tw::net {
namespace {

struct UrlCase {
  const char* root;
  std::vector<std::string> segments;
  QueryPairs query;
  const char* expected;
};

TEST(ApiUrl, SegmentsStayOneLevelAndQueriesAreFormEncoded) {
  const UrlCase cases[] = {
      {"https://api.example.test/",
       {"repos", "ana", "demo", "pulls"},
       {},
       "https://api.example.test/repos/ana/demo/pulls"},
      {"https://gitlab.example.test/api/v4/", {"users", "42"}, {}, "https://gitlab.example.test/api/v4/users/42"},
      {"https://gitlab.example.test/api/v4/",
       {"projects"},
       {{"membership", "true"}, {"page", "2"}},
       "https://gitlab.example.test/api/v4/projects?membership=true&page=2"},
      {"https://api.example.test/", {"a/b", "..", ".", "c d"}, {}, "https://api.example.test/a%2Fb/c%20d"},
      {"https://api.example.test/", {"x?y#z%", "ñ"}, {}, "https://api.example.test/x%3Fy%23z%25/%C3%B1"},
      {"https://api.example.test/",
       {"search"},
       {{"q", "a b&c=d"}, {"ñ", "*-._~"}},
       "https://api.example.test/search?q=a+b%26c%3Dd&%C3%B1=*-._%7E"},
      {"http://127.0.0.1:8080", {"user"}, {}, "http://127.0.0.1:8080/user"},
      {"https://api.example.test/", {}, {}, "https://api.example.test/"},
  };
  for (const UrlCase& c : cases) {
    auto url = api_url(c.root, c.segments, c.query);
    ASSERT_TRUE(std::holds_alternative<std::string>(url)) << c.expected;
    EXPECT_EQ(std::get<std::string>(url), c.expected);
  }
}

TEST(ApiUrl, ARootThatIsNoAddressIsRefused) {
  for (const char* root : {"", "not a url", "/relative/only", "api.example.test"}) {
    auto url = api_url(root, {"user"});
    ASSERT_TRUE(std::holds_alternative<ApiUrlFailure>(url)) << root;
    EXPECT_EQ(std::get<ApiUrlFailure>(url), ApiUrlFailure::BadRoot) << root;
  }
}

TEST(ProviderErrorText, SentenceCodeAndDetailWithNothingAround) {
  EXPECT_EQ(provider_error_text("No encontrado.", 404, "Not Found"), "No encontrado. (404) Not Found");
  // An empty detail still leaves the blank after the code.
  EXPECT_EQ(provider_error_text("Revisa.", 422, ""), "Revisa. (422) ");
}

}  // namespace
}  // namespace tw::net
