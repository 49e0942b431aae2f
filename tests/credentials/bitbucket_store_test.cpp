// The stored Bitbucket sign-in: token chunks at their exact sizes, the metadata record, the
// older layouts and their rewrite (racing a disconnect included), damaged entries with their
// messages, and the order in which entries are written and removed.
#include "credentials/bitbucket_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <latch>
#include <optional>
#include <string>
#include <thread>

#include "core/json.h"
#include "credentials/bitbucket_chunks.h"
#include "keyring_fixture.h"

namespace tw::credtest {
namespace {

using credentials::StoredBitbucketCredential;
using Outcome = platform::SecretOutcome;

constexpr std::string_view kBit = credentials::kBitbucketService;
const std::string kHost = "bitbucket.org";
const std::string kIncomplete = "La sesión segura de Bitbucket está incompleta; conecta la cuenta de nuevo.";
const std::string kFormat = "La sesión de Bitbucket usa un formato no compatible; conecta la cuenta de nuevo.";
const std::string kUnreadable = "La credencial de Bitbucket guardada no se pudo leer; vuelve a conectarla.";
const std::string kInvalid = "La credencial de Bitbucket guardada no es válida; vuelve a conectarla.";
const std::string kSaveFailed = "Bitbucket validó el token, pero no se pudo guardar en el almacén seguro del sistema.";
const std::string kDeleteFailed = "No se pudo quitar la credencial de Bitbucket del almacén seguro.";

std::string token_of(std::size_t bytes, char first = 'a') {
  std::string token(bytes, 'x');
  for (std::size_t i = 0; i < bytes; ++i) token[i] = static_cast<char>(first + static_cast<char>(i % 26));
  return token;
}

StoredBitbucketCredential oauth(std::string token, std::optional<std::string> refresh) {
  return {"oauth", std::nullopt, std::move(token), std::move(refresh), 1700000000, {"repository"}};
}

std::string chunk(const std::string& generation, const char* kind, int index) {
  return kHost + ":v2:" + generation + ":" + kind + ":" + std::to_string(index);
}

class BitbucketStore : public KeyringTest {
 protected:
  tw::Json metadata() const { return tw::Json::parse(get(kBit, kHost).value_or("null")); }
  std::string generation() const { return metadata().value("generation", ""); }
  std::string message_of_load() const {
    auto loaded = credentials::load_stored_bitbucket_credential(store());
    return loaded ? std::string("(loaded)") : loaded.error();
  }
};

TEST_F(BitbucketStore, TokensAreCutIntoChunksOfAtMost900Bytes) {
  struct Case {
    std::size_t access, refresh;
    std::vector<std::size_t> access_sizes, refresh_sizes;
  };
  const Case cases[] = {
      {900, 0, {900}, {}},
      {901, 1, {900, 1}, {1}},
      {4096, 1800, {900, 900, 900, 900, 496}, {900, 900}},
  };
  for (const Case& c : cases) {
    std::optional<std::string> refresh;
    if (c.refresh != 0) refresh = token_of(c.refresh, 'A');
    const auto signin = oauth(token_of(c.access), refresh);
    ASSERT_TRUE(credentials::save_bitbucket_credential(signin, store()));
    const std::string gen = generation();
    EXPECT_EQ(metadata()["accessTokenChunks"], c.access_sizes.size());
    EXPECT_EQ(metadata()["refreshTokenChunks"], c.refresh_sizes.size());
    for (std::size_t i = 0; i < c.access_sizes.size(); ++i)
      EXPECT_EQ(get(kBit, chunk(gen, "access", static_cast<int>(i))).value_or("").size(), c.access_sizes[i]);
    EXPECT_FALSE(get(kBit, chunk(gen, "access", static_cast<int>(c.access_sizes.size()))));
    for (std::size_t i = 0; i < c.refresh_sizes.size(); ++i)
      EXPECT_EQ(get(kBit, chunk(gen, "refresh", static_cast<int>(i))).value_or("").size(), c.refresh_sizes[i]);
    EXPECT_FALSE(get(kBit, chunk(gen, "refresh", static_cast<int>(c.refresh_sizes.size()))));
    auto loaded = credentials::load_stored_bitbucket_credential(store());
    ASSERT_TRUE(loaded && loaded.value()) << (loaded ? "" : loaded.error());
    EXPECT_EQ(*loaded.value(), signin);
  }
}

TEST_F(BitbucketStore, MetadataIsCompactJsonAndEachSaveMakesANewGenerationAndDropsTheOldOne) {
  const StoredBitbucketCredential api{"apiToken", "ana@example.com", "ATBB-1", std::nullopt, std::nullopt, {}};
  ASSERT_TRUE(credentials::save_bitbucket_credential(api, store()));
  const std::string first = generation();
  EXPECT_EQ(get(kBit, kHost), R"({"formatVersion":2,"authType":"apiToken","email":"ana@example.com",)"
                              R"("accessTokenExpiresAt":null,"scopes":[],"generation":")" +
                                  first + R"(","accessTokenChunks":1,"refreshTokenChunks":0})");

  ASSERT_TRUE(credentials::save_bitbucket_credential(oauth("tok2", std::nullopt), store()));
  const std::string second = generation();
  EXPECT_FALSE(get(kBit, chunk(first, "access", 0)));
  EXPECT_EQ(get(kBit, chunk(second, "access", 0)), "tok2");
  EXPECT_FALSE(get(kBit, chunk(second, "refresh", 0)));  // no refresh token: no refresh chunk

  // Time, process id and a counter that goes up by one between two saves of one process.
  auto parts = [](const std::string& id) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t dash; (dash = id.find('-', start)) != std::string::npos; start = dash + 1)
      out.push_back(id.substr(start, dash - start));
    out.push_back(id.substr(start));
    return out;
  };
  const auto a = parts(first), b = parts(second);
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 3u);
  char pid[32];
  std::snprintf(pid, sizeof pid, "%x", static_cast<unsigned>(getpid()));
  EXPECT_EQ(a[1], pid);
  EXPECT_EQ(std::stoull(b[2], nullptr, 16), std::stoull(a[2], nullptr, 16) + 1);
  EXPECT_LE(first.size(), 58u);
}

TEST_F(BitbucketStore, DamagedChunkSetsAreAnIncompleteSession) {
  const std::string gen = "abc-1-1";
  auto meta = [&](int access, int refresh) {
    return R"({"formatVersion":2,"authType":"oauth","email":null,"accessTokenExpiresAt":null,"scopes":[],)"
           R"("generation":")" +
           gen + R"(","accessTokenChunks":)" + std::to_string(access) + R"(,"refreshTokenChunks":)" +
           std::to_string(refresh) + "}";
  };
  struct Case {
    std::string label;
    int access, refresh;
    std::vector<std::pair<std::string, std::string>> chunks;
    std::string message;
  };
  const std::string full(900, 'k');
  const Case cases[] = {
      {"good pair", 2, 0, {{"access:0", full}, {"access:1", "end"}}, "(loaded)"},
      {"short first", 2, 0, {{"access:0", std::string(899, 'k')}, {"access:1", "end"}}, kIncomplete},
      {"empty last", 2, 0, {{"access:0", full}, {"access:1", ""}}, kIncomplete},
      {"missing chunk", 2, 0, {{"access:0", full}}, kIncomplete},
      {"no chunks named", 0, 0, {}, kIncomplete},
      {"six chunks", 6, 0, {{"access:0", full}}, kIncomplete},
      {"space inside", 1, 0, {{"access:0", "to ken"}}, kIncomplete},
      {"refresh missing", 1, 1, {{"access:0", "tok"}}, kIncomplete},
      {"refresh present", 1, 1, {{"access:0", "tok"}, {"refresh:0", "ref"}}, "(loaded)"},
  };
  for (const Case& c : cases) {
    clear_provider_services();
    put(kBit, kHost, meta(c.access, c.refresh));
    for (const auto& [name, text] : c.chunks) {
      const std::size_t colon = name.find(':');
      put(kBit, chunk(gen, name.substr(0, colon).c_str(), std::stoi(name.substr(colon + 1))), text);
    }
    EXPECT_EQ(message_of_load(), c.message) << c.label;
  }
}

TEST_F(BitbucketStore, MetadataAndOldRecordShapes) {
  const std::string good_chunk_meta_tail = R"(,"accessTokenChunks":1,"refreshTokenChunks":0})";
  struct Case {
    std::string label;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"format 3", R"({"formatVersion":3,"authType":"oauth"})", kFormat},
      {"format 0 as number", R"({"formatVersion":0,"authType":"oauth","token":"t"})", kFormat},
      {"format 300", R"({"formatVersion":300})", kFormat},
      {"format as string", R"({"formatVersion":"2","authType":"oauth"})", kUnreadable},
      {"format fractional", R"({"formatVersion":2.5,"authType":"oauth"})", kUnreadable},
      {"bad generation", R"({"formatVersion":2,"authType":"oauth","generation":"xyz")" + good_chunk_meta_tail, kFormat},
      {"long generation",
       R"({"formatVersion":2,"authType":"oauth","generation":")" + std::string(81, 'a') + "\"" + good_chunk_meta_tail,
       kFormat},
      {"metadata missing generation", R"({"formatVersion":2,"authType":"oauth")" + good_chunk_meta_tail, kFormat},
      {"metadata chunks as text",
       R"({"formatVersion":2,"authType":"oauth","generation":"a","accessTokenChunks":"1",)"
       R"("refreshTokenChunks":0})",
       kFormat},
      {"legacy missing flag", R"({"formatVersion":1,"authType":"oauth"})", kFormat},
      {"not json", "ATBB-bare", kUnreadable},
      {"empty", "", kUnreadable},
      {"old record naming accessToken", R"({"authType":"oauth","accessToken":"t"})", kUnreadable},
      {"old record without authType or email", R"({"token":"t"})", kInvalid},
      {"old record with other authType", R"({"authType":"basic","token":"t","email":"a@b"})", kInvalid},
      {"old record with bad e-mail", R"({"authType":"apiToken","token":"t","email":"a b@c"})", kInvalid},
      {"old record with token space", R"({"authType":"oauth","token":"t t"})", kInvalid},
  };
  for (const Case& c : cases) {
    clear_provider_services();
    put(kBit, kHost, c.text);
    EXPECT_EQ(message_of_load(), c.message) << c.label;
    EXPECT_EQ(get(kBit, kHost), c.text) << c.label;  // a load never repairs or replaces a damaged entry
  }
}

TEST_F(BitbucketStore, OlderLayoutsAreRewrittenOnLoad) {
  // The whole record in one entry; without authType but with an e-mail it is an API token.
  put(kBit, kHost, R"({"email":"ana@example.com","token":"ATBB-0","extra":1})");
  auto loaded = credentials::load_stored_bitbucket_credential(store());
  ASSERT_TRUE(loaded && loaded.value()) << (loaded ? "" : loaded.error());
  EXPECT_EQ(loaded.value()->auth_type, "");
  EXPECT_EQ(loaded.value()->token, "ATBB-0");
  EXPECT_EQ(metadata()["formatVersion"], 2);
  EXPECT_EQ(metadata()["authType"], "");
  EXPECT_EQ(get(kBit, chunk(generation(), "access", 0)), "ATBB-0");

  // One entry per token, with and without a refresh token.
  struct Legacy {
    bool has_refresh;
    bool refresh_entry;
    std::string message;
  };
  const Legacy cases[] = {{true, true, ""}, {false, true, ""}, {true, false, kIncomplete}};
  for (const Legacy& c : cases) {
    clear_provider_services();
    const std::string legacy = std::string(R"({"formatVersion":1,"authType":"oauth","hasRefreshToken":)") +
                               (c.has_refresh ? "true" : "false") + R"(,"accessTokenExpiresAt":77,"email":null})";
    put(kBit, kHost, legacy);
    put(kBit, kHost + ":access-token", "acc-1");
    if (c.refresh_entry) put(kBit, kHost + ":refresh-token", "ref-1");
    auto got = credentials::load_stored_bitbucket_credential(store());
    if (!c.message.empty()) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), c.message);
      EXPECT_EQ(get(kBit, kHost), legacy);
      continue;
    }
    ASSERT_TRUE(got && got.value()) << (got ? "" : got.error());
    EXPECT_EQ(got.value()->token, "acc-1");
    EXPECT_EQ(got.value()->refresh_token, c.has_refresh ? std::optional<std::string>("ref-1") : std::nullopt);
    EXPECT_EQ(got.value()->access_token_expires_at, 77u);
    EXPECT_EQ(metadata()["formatVersion"], 2);
    EXPECT_EQ(metadata()["refreshTokenChunks"], c.has_refresh ? 1 : 0);
    EXPECT_FALSE(get(kBit, kHost + ":access-token"));
    EXPECT_FALSE(get(kBit, kHost + ":refresh-token"));
  }
}

// A read that rewrites an older sign-in while the user disconnects: whichever comes first,
// a disconnect that answered success leaves nothing under the service, and the next read is
// "not connected". Started together many times to meet the moments where they overlap.
TEST_F(BitbucketStore, ARewriteOnLoadRacingADisconnectLeavesNothingStored) {
  const std::string legacy =
      R"({"formatVersion":1,"authType":"oauth","hasRefreshToken":true,"accessTokenExpiresAt":77,"email":null})";
  constexpr int kTries = 40;
  int damaged = 0;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt));
    put(kBit, kHost, legacy);
    put(kBit, kHost + ":access-token", "acc-1");
    put(kBit, kHost + ":refresh-token", "ref-1");

    std::latch start(2);
    std::optional<Result<std::optional<StoredBitbucketCredential>>> loaded;
    std::thread reader([&] {
      start.arrive_and_wait();
      loaded.emplace(credentials::load_stored_bitbucket_credential(store()));
    });
    start.arrive_and_wait();
    const Status deleted = credentials::delete_stored_bitbucket_credential(store());
    reader.join();

    EXPECT_TRUE(deleted) << deleted.error();
    // A read that found the sign-in before the disconnect read it whole (one that met an entry
    // as the disconnect removed it may have answered a failed read).
    if (*loaded && loaded->value()) {
      EXPECT_EQ(loaded->value()->token, "acc-1");
    }
    auto after = credentials::load_stored_bitbucket_credential(store());
    const bool clean = after && !after.value() && store().remove_service(kBit) == Outcome::NoEntry;
    if (!clean) {
      ++damaged;
      ADD_FAILURE() << "left behind: " << (after ? (after.value() ? "a sign-in" : "entries") : after.error());
      clear_provider_services();
    }
  }
  EXPECT_EQ(damaged, 0) << "of " << kTries << " tries";
}

TEST_F(BitbucketStore, SavesAreValidatedAndRefusedBeforeAnythingIsWritten) {
  const StoredBitbucketCredential refused[] = {
      {"apiToken", std::nullopt, "ATBB", std::nullopt, std::nullopt, {}},
      {"apiToken", "@example.com", "ATBB", std::nullopt, std::nullopt, {}},
      {"OAuth", std::nullopt, "tok", std::nullopt, std::nullopt, {}},
      {"oauth", std::nullopt, token_of(4097), std::nullopt, std::nullopt, {}},
      {"oauth", std::nullopt, "tok", "re fresh", std::nullopt, {}},
  };
  for (const auto& signin : refused) {
    ScriptedStore watched;
    auto saved = credentials::save_bitbucket_credential(signin, watched);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), kInvalid);
    EXPECT_TRUE(watched.calls.empty());
  }
}

TEST_F(BitbucketStore, AFailedSaveRemovesItsNewChunksAndKeepsThePreviousSignIn) {
  const auto before = oauth("old-token", "old-refresh");
  ASSERT_TRUE(credentials::save_bitbucket_credential(before, store()));
  const std::string stored_meta = *get(kBit, kHost);
  struct Case {
    ScriptedStore::Rule rule;
    std::string message;
  };
  const Case cases[] = {
      {{"write", ":access:1", Outcome::TooLong},
       "Un fragmento del token de Bitbucket supera el límite del almacén seguro del sistema."},
      {{"write", ":access:1", Outcome::Failure}, kSaveFailed},
      {{"write", ":refresh:0", Outcome::Failure}, kSaveFailed},
      {{"open", ":refresh:0", Outcome::Failure}, "No se pudo abrir el almacén seguro del sistema."},
      {{"write", "", Outcome::Failure}, kSaveFailed},  // the first chunk already
      {{"read", "", Outcome::Failure}, "No se pudo leer la credencial de Bitbucket del almacén seguro."},
  };
  for (const Case& c : cases) {
    ScriptedStore failing;
    failing.rules = {c.rule};
    auto saved = credentials::save_bitbucket_credential(oauth(token_of(1000), "new-refresh"), failing);
    ASSERT_FALSE(saved) << c.rule.operation << c.rule.account_part;
    EXPECT_EQ(saved.error(), c.message);
    EXPECT_EQ(get(kBit, kHost), stored_meta);
    auto loaded = credentials::load_stored_bitbucket_credential(store());
    ASSERT_TRUE(loaded && loaded.value());
    EXPECT_EQ(*loaded.value(), before);
    // Every chunk the failed save wrote was removed again.
    for (const std::string& call : failing.calls) {
      if (!call.starts_with("write ")) continue;
      const std::string account = call.substr(6);
      if (account.find(generation()) == std::string::npos) {
        EXPECT_FALSE(get(kBit, account)) << account;
      }
    }
  }

  // The metadata switch fails last: the new chunks go, the old sign-in stays whole.
  struct MetadataOnly final : platform::SecretStore {
    ScriptedStore inner;
    std::optional<platform::SecretEntry> open(std::string_view s, std::string_view a) const override {
      return inner.open(s, a);
    }
    platform::SecretRead read(const platform::SecretEntry& e) const override { return inner.read(e); }
    Outcome write(const platform::SecretEntry& e, std::string_view t) const override {
      if (e.account == "bitbucket.org") return Outcome::Failure;
      return inner.write(e, t);
    }
    Outcome remove(const platform::SecretEntry& e) const override { return inner.remove(e); }
    Outcome remove_service(std::string_view s) const override { return inner.remove_service(s); }
  } metadata_fails;
  auto saved = credentials::save_bitbucket_credential(oauth("brand-new", std::nullopt), metadata_fails);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), kSaveFailed);
  std::vector<std::string> written;
  for (const std::string& call : metadata_fails.inner.calls)
    if (call.starts_with("write ")) written.push_back(call.substr(6));
  ASSERT_FALSE(written.empty());
  for (const std::string& account : written) EXPECT_FALSE(get(kBit, account)) << account;
  EXPECT_EQ(*credentials::load_stored_bitbucket_credential(store()).value(), before);
}

TEST_F(BitbucketStore, DeleteRemovesChunksBeforeTheMetadataThatNamesThem) {
  ASSERT_TRUE(credentials::save_bitbucket_credential(oauth(token_of(1000), "refresh"), store()));
  const std::string gen = generation();
  put(kBit, kHost + ":access-token", "legacy");
  put(kBit, kHost + ":v2:dead-1-1:access:0", "orphan");  // left by an earlier failed clean-up

  ScriptedStore watched;
  ASSERT_TRUE(credentials::delete_stored_bitbucket_credential(watched));
  std::vector<std::string> removes;
  for (const std::string& call : watched.calls)
    if (call.starts_with("remove ")) removes.push_back(call.substr(7));
  const std::vector<std::string> expected = {chunk(gen, "access", 0),  chunk(gen, "access", 1),
                                             chunk(gen, "refresh", 0), kHost,
                                             kHost + ":access-token",  kHost + ":refresh-token"};
  EXPECT_EQ(removes, expected);
  EXPECT_EQ(watched.calls.back(), "remove_service " + std::string(kBit));
  EXPECT_FALSE(get(kBit, kHost));
  EXPECT_FALSE(get(kBit, kHost + ":v2:dead-1-1:access:0"));
  EXPECT_FALSE(get(kBit, kHost + ":access-token"));

  // Nothing stored: success. A chunk that cannot be removed keeps the metadata naming it.
  EXPECT_TRUE(credentials::delete_stored_bitbucket_credential(store()));
  ASSERT_TRUE(credentials::save_bitbucket_credential(oauth("tok", std::nullopt), store()));
  ScriptedStore failing;
  failing.rules = {{"remove", ":access:0", Outcome::Failure}};
  auto deleted = credentials::delete_stored_bitbucket_credential(failing);
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error(), kDeleteFailed);
  EXPECT_TRUE(get(kBit, kHost));

  // A damaged metadata entry is still removed, with whatever it left around.
  clear_provider_services();
  put(kBit, kHost, R"({"formatVersion":2,"generation":"zz"})");
  put(kBit, kHost + ":v2:zz:access:0", "x");
  EXPECT_TRUE(credentials::delete_stored_bitbucket_credential(store()));
  EXPECT_FALSE(get(kBit, kHost));
  EXPECT_FALSE(get(kBit, kHost + ":v2:zz:access:0"));
}

}  // namespace
}  // namespace tw::credtest
