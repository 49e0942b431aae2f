/*
 * Checks the Bitbucket client from address building up to the account record made from a user
 * answer. The address, header, status-text and record helpers are called directly with tables of
 * inputs and expected values. The request tests start a `FakeApi` on loopback, register a reply
 * under a method and path, and pass `api.service()` to the call so that it goes to that server.
 * Calls hand back a result holding a value or an error text, so a test asserts which of the two it
 * got before reading it.
 */
#include "bitbucket/api.h"

#include <gtest/gtest.h>

#include <cctype>

#include "bitbucket/account.h"
#include "core/base64.h"
#include "core/version.h"
#include "fake_bitbucket.h"
#include "net/absolute_url.h"

namespace tw::bitbucket {
namespace {

using bbtest::FakeApi;

const Service kProduct{};

TEST(BitbucketApiUrl, SegmentsAreEncodedOneLevelEachAndQueryIsFormEncoded) {
  struct Case {
    std::vector<std::string> segments;
    net::QueryPairs query;
    std::string expected;
  };
  // One segment stays one path level: the slash in "a/b" becomes %2F instead of opening a new
  // level. The ".." segment drops out of the result and leaves "repositories" in place, giving
  // repositories/x. A space is %20 in the path but + in the query, and an empty query adds no
  // question mark.
  const Case cases[] = {
      {{"user", "emails"}, {{"pagelen", "100"}}, "https://api.bitbucket.org/2.0/user/emails?pagelen=100"},
      {{"repositories", "a/b"}, {}, "https://api.bitbucket.org/2.0/repositories/a%2Fb"},
      {{"repositories", "..", "x"}, {}, "https://api.bitbucket.org/2.0/repositories/x"},
      {{"repositories", "my repo"}, {{"q", "a b"}}, "https://api.bitbucket.org/2.0/repositories/my%20repo?q=a+b"},
      {{"user"}, {}, "https://api.bitbucket.org/2.0/user"},
  };
  for (const Case& c : cases) {
    auto url = bitbucket_api_url(kProduct, c.segments, c.query);
    // A failed result has no URL to compare, so the test stops here and names the row by its
    // expected address.
    ASSERT_TRUE(url) << c.expected;
    // Percent-escapes may be written in either case.
    auto lowered = [](std::string text) {
      // The cast to unsigned char is needed because `std::tolower` has undefined behaviour for a
      // negative char value.
      for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return text;
    };
    EXPECT_EQ(lowered(url.value()), lowered(c.expected));
  }
}

TEST(BitbucketApiUrl, OnlyTheApiHostUnderItsRootPasses) {
  // Host case and the explicit default port 443 make no difference. The refused rows depart from
  // an accepted address in one part: version path, scheme, port, user info, fragment or host. The
  // last host begins with the API host's name, so a prefix comparison of hosts would wrongly
  // accept it.
  const std::pair<std::string, bool> cases[] = {
      {"https://api.bitbucket.org/2.0/user", true},           {"https://api.bitbucket.org/2.0/user?page=2", true},
      {"https://api.bitbucket.org:443/2.0/user", true},       {"https://API.bitbucket.org/2.0/user", true},
      {"https://api.bitbucket.org/1.0/user", false},          {"http://api.bitbucket.org/2.0/user", false},
      {"https://api.bitbucket.org:8443/2.0/user", false},     {"https://ana@api.bitbucket.org/2.0/user", false},
      {"https://ana:pw@api.bitbucket.org/2.0/user", false},   {"https://api.bitbucket.org/2.0/user#top", false},
      {"https://x.api.bitbucket.org/2.0/user", false},        {"https://bitbucket.org/2.0/user", false},
      {"https://api.bitbucket.org.evil.com/2.0/user", false},
  };
  for (const auto& [text, expected] : cases) {
    auto url = net::parse_absolute_url(text);
    // Refused addresses must still parse, so that a false below comes from the API check and not
    // from the parser.
    ASSERT_TRUE(url) << text;
    EXPECT_EQ(is_bitbucket_api_url(kProduct, *url), expected) << text;
  }
}

TEST(BitbucketAuthHeader, OAuthIsBearerAndApiTokenIsBasicOfEmailAndToken) {
  auto bearer = bitbucket_auth_header(bbtest::oauth_sign_in());
  ASSERT_TRUE(bearer);
  EXPECT_EQ(bearer.value().value, "Bearer access-token-1");
  EXPECT_TRUE(bearer.value().sensitive);

  auto basic = bitbucket_auth_header(bbtest::api_token_sign_in("ana@example.com"));
  ASSERT_TRUE(basic);
  EXPECT_EQ(basic.value().value, "Basic " + base64_encode("ana@example.com:api-token-1"));
  EXPECT_TRUE(basic.value().sensitive);

  // Basic needs an email, so a session with none is refused with `kBadSession`, and so is one
  // whose email holds two @ signs.
  auto no_email = bbtest::api_token_sign_in();
  no_email.email.reset();
  for (const auto& session : {no_email, bbtest::api_token_sign_in("a@b@example.com")}) {
    auto refused = bitbucket_auth_header(session);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kBadSession);
  }
}

TEST(BitbucketStatusError, SentenceCodeAndDetailByTheFirstRuleThatHolds) {
  struct Case {
    long status;
    std::string body;
    std::string expected;
  };
  // The text is a sentence chosen by status, the code in brackets, then a detail. A string in
  // error.message wins over the top-level message (the 400 row). In the 429 row error.message is
  // an object, so the search moves on to "top". An empty string still counts as found, which is
  // why the 401 text ends in a space, while null or a body that is not JSON gives the fixed
  // closing sentence.
  const Case cases[] = {
      {404, R"({"error":{"message":"Repository not found"}})",
       "Bitbucket no encontró el recurso o tu cuenta no tiene acceso. (404) Repository not found"},
      {400, R"({"error":{"message":"first"},"message":"second"})",
       "Bitbucket no pudo completar la solicitud. (400) first"},
      {403, R"({"error":{"detail":"only detail"}})",
       "Bitbucket denegó la operación. Revisa que la cuenta tenga los permisos requeridos. (403) only detail"},
      {429, R"({"error":{"message":{"x":1}},"message":"top"})",
       "Bitbucket limitó temporalmente las solicitudes. Inténtalo de nuevo más tarde. (429) top"},
      {500, "<html>oops</html>", "Bitbucket no pudo completar la solicitud. (500) Bitbucket no devolvió más detalles."},
      {302, R"({"message":"moved"})", "Bitbucket no pudo completar la solicitud. (302) moved"},
      {401, R"({"message":""})", "La sesión de Bitbucket no es válida o expiró. Conecta tu cuenta de nuevo. (401) "},
      {503, R"({"error":{"message":null}})",
       "Bitbucket no pudo completar la solicitud. (503) Bitbucket no devolvió más detalles."},
  };
  for (const Case& c : cases) EXPECT_EQ(bitbucket_status_error(c.status, c.body), c.expected) << c.body;
}

TEST(BitbucketRequest, SendsAcceptAndAuthorizationAndReadsTheUser) {
  FakeApi api;
  api.on_json("GET user", R"({"uuid":"{u-1}","display_name":"Ana","nickname":"ana"})");
  auto account = fetch_bitbucket_user(api.service(), bbtest::oauth_sign_in());
  ASSERT_TRUE(account) << account.error();
  EXPECT_EQ(account.value().uuid, "{u-1}");
  auto requests = api.requests();
  ASSERT_EQ(requests.size(), 1u);
  // Header names are looked up in lower case, whatever case the client sent them in.
  EXPECT_EQ(requests[0].headers["authorization"], "Bearer access-token-1");
  EXPECT_EQ(requests[0].headers["accept"], "application/json");
  EXPECT_EQ(requests[0].headers["user-agent"], std::string(tw::kUserAgent));
}

TEST(BitbucketRequest, UnreadableBodiesAndRefusedAddressesAndRedirects) {
  FakeApi api;
  const auto session = bbtest::oauth_sign_in();
  struct Case {
    testsupport::HttpReply reply;
    std::string expected;
  };
  // A 200 status is not enough: trailing text, a number where a string belongs, or a repeated
  // "uuid" key makes the body unreadable. The 302 row expects the redirect's own message, so the
  // Location address is not followed. An empty uuid is readable JSON but gets its own error,
  // `kNoAccountId`.
  const Case cases[] = {
      {{200, "not json", {}}, std::string(kUnreadable)},
      {{200, R"({"uuid":"x"} extra)", {}}, std::string(kUnreadable)},
      {{200, R"({"uuid":"x","username":5})", {}}, std::string(kUnreadable)},
      {{200, R"({"uuid":"x","uuid":"y"})", {}}, std::string(kUnreadable)},
      {{200, R"({"uuid":"x","display_name":"abcdefgh"})", {}, 10}, std::string(kUnreadable)},
      {{302, R"({"message":"elsewhere"})", {{"Location", "https://example.com/2.0/user"}}},
       "Bitbucket no pudo completar la solicitud. (302) elsewhere"},
      {{200, R"({"uuid":""})", {}}, std::string(kNoAccountId)},
  };
  for (const Case& c : cases) {
    // Registering the same route again replaces the earlier reply, so one server serves the whole
    // table.
    api.on("GET user", c.reply);
    auto account = fetch_bitbucket_user(api.service(), session);
    ASSERT_FALSE(account) << c.reply.body;
    EXPECT_EQ(account.error(), c.expected) << c.reply.body;
  }
  // Taken after the table has run, so the comparison at the end covers just the two refusals that
  // follow.
  const std::size_t before = api.request_count();
  // The service's root is the loopback address, so example.com lies outside it even though its
  // path looks right.
  auto foreign = send_bitbucket_request(api.service(), session, {"GET", "https://example.com/2.0/user", std::nullopt});
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error(), kNotTheApi);
  auto no_email = bbtest::api_token_sign_in();
  no_email.email.reset();
  auto refused = fetch_bitbucket_user(api.service(), no_email);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kBadSession);
  // Had the session without an email been sent, the fake server would have recorded one more
  // request.
  EXPECT_EQ(api.request_count(), before);
}

TEST(BitbucketRequest, NoListenerIsAConnectionFailure) {
  Service closed;
  {
    // The inner scope stops the server before the fetch, leaving an address on which nothing
    // listens. Just the root string is copied out, since the fake's store is destroyed with it.
    FakeApi api;
    closed.api_root = api.root();
  }
  auto account = fetch_bitbucket_user(closed, bbtest::oauth_sign_in());
  ASSERT_FALSE(account);
  EXPECT_EQ(account.error(), kNoConnection);
}

TEST(BitbucketAccountRecord, NamesFallBackInOrder) {
  struct Case {
    ApiUser user;
    std::optional<std::string> username;
    std::string display_name;
    std::string account_id;
  };
  // The display name falls back from the name to the username, the account id and then the uuid,
  // skipping blank values. A name with content keeps its outer spaces, as " Ana " shows. In the
  // first row the blank last field leaves the username empty despite "ann", and with no account id
  // both remaining values become "{u}". An empty account id also falls back to the uuid.
  const Case cases[] = {
      {{"ann", std::nullopt, "{u}", std::nullopt, std::nullopt, "  "}, std::nullopt, "{u}", "{u}"},
      {{"ann", std::nullopt, "{u}", std::nullopt, "acc", std::nullopt}, "ann", "ann", "acc"},
      {{std::nullopt, std::nullopt, "{u}", std::nullopt, "acc", std::nullopt}, std::nullopt, "acc", "acc"},
      {{std::nullopt, std::nullopt, "{u}", std::nullopt, "", std::nullopt}, std::nullopt, "{u}", "{u}"},
      {{"ann", " Ana ", "{u}", std::nullopt, "acc", std::nullopt}, "ann", " Ana ", "acc"},
      {{"ann", "   ", "{u}", std::nullopt, "acc", std::nullopt}, "ann", "ann", "acc"},
  };
  for (const Case& c : cases) {
    auto account = account_from_user(c.user);
    ASSERT_TRUE(account);
    EXPECT_EQ(account.value().username, c.username);
    EXPECT_EQ(account.value().display_name, c.display_name);
    EXPECT_EQ(account.value().account_id, c.account_id);
  }
}

}  // namespace
}  // namespace tw::bitbucket
