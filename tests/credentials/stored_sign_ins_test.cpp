// The GitHub and GitLab sign-ins as stored: the exact record text, every readable and
// damaged shape with its message, and the messages of a store that fails.
#include "credentials/stored_sign_ins.h"

#include <gtest/gtest.h>

#include "credentials/bitbucket_store.h"
#include "credentials/store_epoch.h"
#include "keyring_fixture.h"

namespace tw::credtest {
namespace {

using credentials::StoredGitHubCredential;
using credentials::StoredGitLabCredential;
using Outcome = platform::SecretOutcome;

// Saves, loads and deletes GitHub and GitLab sign-ins against test stores and compares the exact
// results. Tests either save a record and read the raw entry with get, or plant raw text with put
// and load it, so each direction is checked on its own. A load can end in an error, in success
// with no sign-in, or in success with a record. Store failures come from ScriptedStore rules, and
// the last test ties saves to an epoch that a disconnect makes out of date.
constexpr std::string_view kHub = credentials::kGitHubService;
constexpr std::string_view kLab = credentials::kGitLabService;

// Unreadable means the stored text does not have the expected JSON shape; invalid means a token
// was read from it but broke a rule. The texts are written out in full, so a changed word in a
// message fails the tests.
const std::string kHubUnreadable = "La sesión de GitHub guardada no se pudo leer; vuelve a conectar la cuenta.";
const std::string kHubInvalid = "La sesión de GitHub guardada no es válida; vuelve a conectar la cuenta.";
const std::string kLabUnreadable = "La sesión de GitLab guardada no se pudo leer; vuelve a conectar la cuenta.";
const std::string kLabInvalid = "La sesión de GitLab guardada no es válida; vuelve a conectar la cuenta.";
const std::string kOpen = "No se pudo abrir el almacén seguro del sistema.";

class StoredSignIns : public KeyringTest {};

// Checks the raw text as well as the round trip. A round trip alone would still pass if a key were
// renamed in both writer and reader, yet records already stored could no longer be read.
TEST_F(StoredSignIns, SavedRecordsAreCompactJsonWithEveryKeyAndLoadBackEqual) {
  const StoredGitHubCredential hub{"gho_abc", "ghr_def", 1700000000, 1800000000};
  ASSERT_TRUE(credentials::save_github_credential(hub, store()));
  EXPECT_EQ(get(kHub, "github.com"),
            R"({"accessToken":"gho_abc","refreshToken":"ghr_def","accessTokenExpiresAt":1700000000,)"
            R"("refreshTokenExpiresAt":1800000000})");
  auto hub_loaded = credentials::load_stored_github_credential(store());
  ASSERT_TRUE(hub_loaded && hub_loaded.value());
  EXPECT_EQ(*hub_loaded.value(), hub);

  // The quotes in the token must be stored escaped and load back as the same characters. Absent
  // optional fields are written as null, not left out, and load back as none.
  const StoredGitHubCredential bare_hub{"gho \"x\"", std::nullopt, std::nullopt, std::nullopt};
  ASSERT_TRUE(credentials::save_github_credential(bare_hub, store()));
  EXPECT_EQ(
      get(kHub, "github.com"),
      R"({"accessToken":"gho \"x\"","refreshToken":null,"accessTokenExpiresAt":null,"refreshTokenExpiresAt":null})");
  EXPECT_EQ(*credentials::load_stored_github_credential(store()).value(), bare_hub);

  const StoredGitLabCredential lab{"glpat", "glr", 42, {"api", "read_repository"}};
  ASSERT_TRUE(credentials::save_gitlab_credential(lab, store()));
  EXPECT_EQ(
      get(kLab, "gitlab.com"),
      R"({"accessToken":"glpat","refreshToken":"glr","accessTokenExpiresAt":42,"scopes":["api","read_repository"]})");
  EXPECT_EQ(*credentials::load_stored_gitlab_credential(store()).value(), lab);

  const StoredGitLabCredential no_scopes{"glpat", std::nullopt, std::nullopt, {}};
  ASSERT_TRUE(credentials::save_gitlab_credential(no_scopes, store()));
  EXPECT_EQ(get(kLab, "gitlab.com"),
            R"({"accessToken":"glpat","refreshToken":null,"accessTokenExpiresAt":null,"scopes":[]})");
}

// The outer result tells whether the store worked, the inner value whether a sign-in exists.
// Deleting a missing entry is a success, so disconnecting twice is no error.
TEST_F(StoredSignIns, NothingStoredIsNoSignInAndDeletingItSucceeds) {
  auto hub = credentials::load_stored_github_credential(store());
  auto lab = credentials::load_stored_gitlab_credential(store());
  ASSERT_TRUE(hub && lab);
  EXPECT_FALSE(hub.value());
  EXPECT_FALSE(lab.value());
  EXPECT_TRUE(credentials::delete_stored_github_credential(store()));
  EXPECT_TRUE(credentials::delete_stored_gitlab_credential(store()));
}

struct StoredCase {
  std::string text;
  std::string message;  // empty: loads, with the token given
  std::string token = {};
};

// A leading brace selects JSON and other text is taken as a bare token, so "{not json" is
// unreadable and not a token. White space alone trims to an empty token, hence the invalid
// message.
TEST_F(StoredSignIns, GitHubEntryShapes) {
  // Wrong types, a missing or repeated accessToken and text after the closing brace are
  // unreadable; unknown keys and trailing white space are accepted. The expiry
  // 18446744073709551616 is 2^64, one above the largest unsigned 64-bit value. The refresh token
  // is checked too: a control character in it makes the whole record invalid although the access
  // token is good.
  const StoredCase cases[] = {
      {"  gho_bare\n", "", "gho_bare"},  // the older bare-token form
      {" \n\t ", kHubInvalid},
      {R"({"accessToken":"a","extra":{"x":[1]}})", "", "a"},
      {R"({"refreshToken":"r"})", kHubUnreadable},
      {R"({"accessToken":"a","accessToken":"b"})", kHubUnreadable},
      {R"({"accessToken":""})", kHubInvalid},
      {R"({"accessToken":"a","accessTokenExpiresAt":-1})", kHubUnreadable},
      {R"({"accessToken":"a","accessTokenExpiresAt":1.5})", kHubUnreadable},
      {R"({"accessToken":"a","accessTokenExpiresAt":"5"})", kHubUnreadable},
      {R"({"accessToken":"a","accessTokenExpiresAt":18446744073709551616})", kHubUnreadable},
      {R"({"accessToken":"a","accessTokenExpiresAt":null,"refreshToken":null})", "", "a"},
      {R"({"accessToken":"a"} x)", kHubUnreadable},
      {R"({"accessToken":"a"}   )", "", "a"},
      {R"({"AccessToken":"a"})", kHubUnreadable},
      {R"({"accessToken":"a","refreshToken":"r\u0085"})", kHubInvalid},
      {R"({"accessToken":"a","refreshToken":"r\n"})", kHubInvalid},
      {R"({"accessToken":"a b"})", "", "a b"},
      {"{not json", kHubUnreadable},
  };
  for (const StoredCase& c : cases) {
    put(kHub, "github.com", c.text);
    auto loaded = credentials::load_stored_github_credential(store());
    if (c.message.empty()) {
      ASSERT_TRUE(loaded) << c.text << ": " << loaded.error();
      ASSERT_TRUE(loaded.value()) << c.text;
      EXPECT_EQ(loaded.value()->access_token, c.token) << c.text;
    } else {
      ASSERT_FALSE(loaded) << c.text;
      EXPECT_EQ(loaded.error(), c.message) << c.text;
    }
  }
  // Compares the whole record: a bare token is trimmed and carries no refresh token or expiry.
  put(kHub, "github.com", " gho_bare ");
  EXPECT_EQ(*credentials::load_stored_github_credential(store()).value(),
            (StoredGitHubCredential{"gho_bare", std::nullopt, std::nullopt, std::nullopt}));
}

// White space alone is unreadable here but invalid for GitHub, because without a bare-token form
// it is just text that is not JSON. A top-level array is refused although it is valid JSON, and
// scopes may be null or left out.
TEST_F(StoredSignIns, GitLabEntryShapes) {
  const StoredCase cases[] = {
      {" \n ", kLabUnreadable},
      {"glpat_bare", kLabUnreadable},  // GitLab has no bare-token form
      {R"(  {"accessToken":"a","scopes":null}  )", "", "a"},
      {R"({"accessToken":"a","unknown":true})", "", "a"},
      {R"({"accessToken":"a","scopes":"api"})", kLabUnreadable},
      {R"({"accessToken":"a","scopes":[1]})", kLabUnreadable},
      {R"({"accessToken":"a","accessTokenExpiresAt":-3})", kLabUnreadable},
      {R"({"accessToken":"","scopes":[]})", kLabInvalid},
      {R"({"accessToken":"a\u0085"})", kLabInvalid},
      {R"({"accessToken":"a","accessToken":"a"})", kLabUnreadable},
      {R"(["accessToken","a"])", kLabUnreadable},
  };
  for (const StoredCase& c : cases) {
    put(kLab, "gitlab.com", c.text);
    auto loaded = credentials::load_stored_gitlab_credential(store());
    if (c.message.empty()) {
      ASSERT_TRUE(loaded) << c.text << ": " << loaded.error();
      ASSERT_TRUE(loaded.value());
      EXPECT_EQ(loaded.value()->access_token, c.token);
      EXPECT_TRUE(loaded.value()->scopes.empty());
    } else {
      ASSERT_FALSE(loaded) << c.text;
      EXPECT_EQ(loaded.error(), c.message) << c.text;
    }
  }
}

TEST_F(StoredSignIns, AFailingStoreGivesTheFixedMessagesAndNeverItsOwnText) {
  const StoredGitHubCredential hub{"gho", std::nullopt, std::nullopt, std::nullopt};
  const StoredGitLabCredential lab{"glpat", std::nullopt, std::nullopt, {}};
  put(kHub, "github.com", "gho");
  put(kLab, "gitlab.com", R"({"accessToken":"glpat"})");
  struct Case {
    ScriptedStore::Rule rule;
    std::string hub_load, hub_save, hub_delete, lab_load, lab_save, lab_delete;
  };
  // A failed open stops all six calls with the same text; a later failure gives a message for the
  // provider and action. TooLong on write reads the same as Failure. The remove and remove_service
  // rows both fail the delete, so it has to report either step going wrong.
  const Case cases[] = {
      {{"open", "", Outcome::Failure}, kOpen, kOpen, kOpen, kOpen, kOpen, kOpen},
      {{"read", "", Outcome::Failure},
       "No se pudo leer la credencial de GitHub del almacén seguro.",
       "",
       "",
       "No se pudo leer la credencial de GitLab del almacén seguro.",
       "",
       ""},
      {{"write", "", Outcome::Failure},
       "",
       "GitHub autorizó la cuenta, pero el sistema no pudo guardar la sesión de forma segura.",
       "",
       "",
       "GitLab autorizó la cuenta, pero el sistema no pudo guardar la sesión de forma segura.",
       ""},
      {{"write", "", Outcome::TooLong},
       "",
       "GitHub autorizó la cuenta, pero el sistema no pudo guardar la sesión de forma segura.",
       "",
       "",
       "GitLab autorizó la cuenta, pero el sistema no pudo guardar la sesión de forma segura.",
       ""},
      {{"remove", "", Outcome::Failure},
       "",
       "",
       "No se pudo quitar la sesión de GitHub del almacén seguro del sistema.",
       "",
       "",
       "No se pudo quitar la sesión de GitLab del almacén seguro del sistema."},
      {{"remove_service", "", Outcome::Failure},
       "",
       "",
       "No se pudo quitar la sesión de GitHub del almacén seguro del sistema.",
       "",
       "",
       "No se pudo quitar la sesión de GitLab del almacén seguro del sistema."},
  };
  // Turns success into an empty string, so one comparison covers both outcomes. A load that finds
  // no sign-in counts as success too.
  auto message = [](const auto& result) { return result ? std::string() : result.error(); };
  for (const Case& c : cases) {
    ScriptedStore failing;
    failing.rules = {c.rule};
    const std::string label = c.rule.operation;
    EXPECT_EQ(message(credentials::load_stored_github_credential(failing)), c.hub_load) << label;
    EXPECT_EQ(message(credentials::save_github_credential(hub, failing)), c.hub_save) << label;
    EXPECT_EQ(message(credentials::load_stored_gitlab_credential(failing)), c.lab_load) << label;
    EXPECT_EQ(message(credentials::save_gitlab_credential(lab, failing)), c.lab_save) << label;
    // Looking at hub_delete alone is enough because both delete columns are filled or empty
    // together in every row; a row with only lab_delete set would not have it checked.
    if (c.hub_delete.empty()) continue;  // a delete that succeeds would empty the store for the next case
    EXPECT_EQ(message(credentials::delete_stored_github_credential(failing)), c.hub_delete) << label;
    EXPECT_EQ(message(credentials::delete_stored_gitlab_credential(failing)), c.lab_delete) << label;
  }
  // A record that cannot be written as JSON (not UTF-8) is refused before the store is touched.
  ScriptedStore watched;
  // The bytes 0xFF and 0xFE never occur in UTF-8. One sits in a token and the other in a scope, so
  // the refusal must cover both kinds of field.
  auto bad_hub = credentials::save_github_credential({"gho\xff", std::nullopt, std::nullopt, std::nullopt}, watched);
  auto bad_lab = credentials::save_gitlab_credential({"gl", std::nullopt, std::nullopt, {"\xfe"}}, watched);
  EXPECT_EQ(message(bad_hub), "No se pudo preparar la sesión de GitHub para guardarla.");
  EXPECT_EQ(message(bad_lab), "No se pudo preparar la sesión de GitLab para guardarla.");
  EXPECT_TRUE(watched.calls.empty());
}

// The planted gitlab.com:left-over entry shares the service but not the entry name, so removing
// gitlab.com alone would leave it behind.
TEST_F(StoredSignIns, DeleteRemovesTheSignInAndEverythingElseUnderItsService) {
  ASSERT_TRUE(credentials::save_gitlab_credential({"glpat", std::nullopt, std::nullopt, {}}, store()));
  put(kLab, "gitlab.com:left-over", "x");
  put(kHub, "github.com", "gho");
  ASSERT_TRUE(credentials::delete_stored_gitlab_credential(store()));
  EXPECT_FALSE(get(kLab, "gitlab.com"));
  EXPECT_FALSE(get(kLab, "gitlab.com:left-over"));
  EXPECT_EQ(get(kHub, "github.com"), "gho");  // another provider's entry stays
  EXPECT_FALSE(credentials::load_stored_gitlab_credential(store()).value());
}

// save_if_current runs the save only while the provider's epoch equals the one passed in, and a
// delete makes the older value out of date. Without this, a renewal finishing after a disconnect
// would write the sign-in back.
TEST_F(StoredSignIns, ASaveStartedBeforeADisconnectDoesNotStoreTheSignInAgain) {
  using credentials::CredentialProvider;
  struct Case {
    CredentialProvider provider;
    std::function<Status()> remove;
  };
  const Case cases[] = {
      {CredentialProvider::GitHub, [this] { return credentials::delete_stored_github_credential(store()); }},
      {CredentialProvider::GitLab, [this] { return credentials::delete_stored_gitlab_credential(store()); }},
      {CredentialProvider::Bitbucket, [this] { return credentials::delete_stored_bitbucket_credential(store()); }},
  };
  // Every row saves this GitLab record, since the guard goes by the provider and epoch it is given
  // and not by what the callback writes. In the GitHub and Bitbucket rows the delete has no record
  // of its own to remove, and must still end the old epoch.
  const StoredGitLabCredential lab{"glpat", std::nullopt, std::nullopt, {}};
  for (const Case& c : cases) {
    const std::uint64_t before = credentials::credential_epoch(c.provider);
    int saves = 0;
    auto save = [&] {
      ++saves;
      return credentials::save_gitlab_credential(lab, store());
    };
    ASSERT_TRUE(credentials::save_if_current(c.provider, before, save));
    ASSERT_TRUE(c.remove());  // the user disconnects while a renewal is in flight
    auto late = credentials::save_if_current(c.provider, before, save);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error(), credentials::kDisconnectedMeanwhile);
    // Still 1 from the first save: the late one was refused before its callback ran, not undone
    // afterwards.
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(credentials::save_if_current(c.provider, credentials::credential_epoch(c.provider), save));
    // The GitHub and Bitbucket deletes do not remove the GitLab record the callback wrote, so it
    // is cleared here before the next row.
    ASSERT_TRUE(credentials::delete_stored_gitlab_credential(store()));
  }
}

}  // namespace
}  // namespace tw::credtest
