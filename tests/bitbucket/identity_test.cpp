#include "bitbucket/identity.h"

#include <gtest/gtest.h>

#include "fake_bitbucket.h"

namespace tw::bitbucket {
namespace {

using bbtest::FakeApi;

ApiEmail entry(std::string email, bool primary, bool confirmed) { return {std::move(email), primary, confirmed}; }

TEST(BitbucketIdentity, EmailChoice) {
  struct Case {
    std::vector<ApiEmail> emails;
    std::optional<std::string> chosen;  // none: no confirmed address
  };
  const Case cases[] = {
      {{entry("p@x.com", true, false), entry("a@x.com", false, true), entry("b@x.com", false, true)}, "a@x.com"},
      {{entry("a@x.com", false, true), entry("b@x.com", true, true)}, "b@x.com"},
      {{entry("a@x.com", false, false), entry("b@x.com", true, false)}, std::nullopt},
      {{}, std::nullopt},
      {{entry("  a@x.com \t", true, true)}, "a@x.com"},
      {{entry("no-at-sign", true, true), entry("ok@x.com", false, true)}, std::nullopt},
      {{entry(std::string(317, 'a') + "@x.c", true, true), entry("ok@x.com", false, true)}, std::nullopt},
      {{entry(std::string(316, 'a') + "@x.c", true, true)}, std::string(316, 'a') + "@x.c"},
      {{entry("a\x01@x.com", true, true)}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto chosen = choose_commit_email(c.emails);
    if (c.chosen) {
      ASSERT_TRUE(chosen) << *c.chosen;
      EXPECT_EQ(chosen.value(), *c.chosen);
    } else {
      ASSERT_FALSE(chosen);
      EXPECT_EQ(chosen.error(), kNoConfirmedEmail);
    }
  }
}

TEST(BitbucketIdentity, NameAndAccountComeFromTheUserAndOnlyTheFirstPageIsRead) {
  FakeApi api;
  api.on_json("GET user",
              R"({"uuid":"{u}","display_name":"Ana B","links":{"avatar":{"href":"https://evil.example/a.png"}}})");
  api.on_json("GET user/emails?pagelen=100",
              R"({"values":[{"email":"ana@example.com","is_primary":true,"is_confirmed":true}],)"
              R"("next":"https://evil.example/next"})");
  auto identity = fetch_bitbucket_primary_email(api.service(), bbtest::oauth_sign_in());
  ASSERT_TRUE(identity) << identity.error();
  EXPECT_EQ(to_json(identity.value()).dump(),
            R"({"account":"Ana B","name":"Ana B","email":"ana@example.com","avatarUrl":null})");
  EXPECT_EQ(api.request_count(), 2u);
}

TEST(BitbucketIdentity, A403OnTheEmailsNamesTheAccountScopeButNotOnTheUser) {
  FakeApi api;
  api.on_json("GET user", R"({"uuid":"{u}"})");
  api.on_json("GET user/emails?pagelen=100", R"({"error":{"message":"scope"}})", 403);
  auto refused = fetch_bitbucket_primary_email(api.service(), bbtest::oauth_sign_in());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "La aplicación OAuth necesita el permiso `account` para consultar el correo verificado. Detalle: "
            "Bitbucket denegó la operación. Revisa que la cuenta tenga los permisos requeridos. (403) scope");

  api.on_json("GET user", R"({"error":{"message":"scope"}})", 403);
  auto plain = fetch_bitbucket_primary_email(api.service(), bbtest::oauth_sign_in());
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error(),
            "Bitbucket denegó la operación. Revisa que la cuenta tenga los permisos requeridos. (403) scope");

  api.on_json("GET user", R"({"uuid":"{u}"})");
  api.on_json("GET user/emails?pagelen=100",
              R"({"values":[{"email":"a@x.com","is_primary":null,"is_confirmed":true}]})");
  auto unreadable = fetch_bitbucket_primary_email(api.service(), bbtest::oauth_sign_in());
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), kUnreadable);
}

}  // namespace
}  // namespace tw::bitbucket
