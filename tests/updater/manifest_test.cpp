/*
 * Checks how manifest text becomes the entry for one platform, how two versions are ranked, and
 * which addresses the updater agrees to fetch. The inputs are fixed, and the refusals are tables
 * that pair a text with the exact message expected. Success is tested first, since value() is read
 * after a success and error() after a failure.
 */
#include "updater/manifest.h"

#include <gtest/gtest.h>

#include "updater/fetch.h"

namespace tw::updater {
namespace {

// The leading "v" is taken off the version, while the notes keep their outer spaces and `raw`
// keeps the text unchanged.
TEST(UpdateManifest, PicksThisPlatformsEntry) {
  // The Windows entry comes first, so taking the first entry instead of the one asked for would
  // give "w".
  const std::string text = R"({"version":"v0.2.0","notes":"  Mejoras  ","pub_date":"2026-12-01T00:00:00Z",
    "platforms":{"windows-x86_64":{"url":"https://h/w.msi","signature":"w"},
                 "linux-x86_64":{"url":"https://h/l","signature":"s"}}})";
  auto m = parse_manifest(text, "linux-x86_64");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m.value().version, "0.2.0");
  EXPECT_EQ(m.value().url, "https://h/l");
  EXPECT_EQ(m.value().signature, "s");
  EXPECT_EQ(m.value().notes, "  Mejoras  ");
  EXPECT_EQ(m.value().date, "2026-12-01T00:00:00Z");
  EXPECT_EQ(m.value().raw, text);
}

TEST(UpdateManifest, RefusesBrokenManifestsAndOtherPlatforms) {
  const std::string invalid = "El manifiesto de actualización no es válido.";
  // A manifest with no "platforms" is invalid, whereas one that merely lacks linux-x86_64 gets a
  // message naming that system. An empty url counts as broken.
  const std::pair<std::string, std::string> cases[] = {
      {"not json", invalid},
      {"[]", invalid},
      {R"({"version":"abc","platforms":{"linux-x86_64":{"url":"https://h/l","signature":"s"}}})", invalid},
      {R"({"version":"1.0.0"})", invalid},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"","signature":"s"}}})", invalid},
      {R"({"version":"1.0.0","platforms":{"windows-x86_64":{"url":"https://h/w","signature":"s"}}})",
       "La actualización publicada no es para este sistema (linux-x86_64)."},
      // Nested far past anything a manifest holds: refused before it is parsed.
      {R"({"version":"1.0.0","notes":)" + std::string(100000, '[') + std::string(100000, ']') + "}", invalid},
  };
  for (const auto& [text, message] : cases) {
    auto m = parse_manifest(text, "linux-x86_64");
    ASSERT_FALSE(m) << text;
    EXPECT_EQ(m.error(), message) << text;
  }
}

// Parts are compared as numbers: 0.1.10 is newer than 0.1.2 because 10 > 2, though as text it
// would sort first. A beta ranks below the release of the same number but above a lower release.
TEST(UpdateManifest, ComparesVersionsByNumber) {
  const struct {
    const char* candidate;
    const char* current;
    // Empty when the candidate cannot be read as a version, as with "0.x"; false means it was read
    // and is not newer.
    std::optional<bool> newer;
  } cases[] = {
      {"0.1.10", "0.1.2", true},       {"0.1.2", "0.1.2", false},       {"0.1.1", "0.1.2", false},
      {"1.0", "0.9.9", true},          {"0.2.0-beta.1", "0.1.2", true}, {"0.2.0-beta.1", "0.2.0", false},
      {"0.2.0", "0.2.0-beta.1", true}, {"v0.1.3", "0.1.2", true},       {"0.x", "0.1.2", std::nullopt},
      {"", "0.1.2", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(is_newer_version(c.candidate, c.current), c.newer) << c.candidate;
}

TEST(UpdateAddress, OnlyHttpsOrPlainHttpToLoopbackAsTheUrlParserReadsThem) {
  constexpr const char* kHttps = "La dirección de actualizaciones debe usar HTTPS.";
  constexpr const char* kInvalid = "La dirección de actualizaciones no es válida.";
  struct Case {
    const char* url;
    const char* fetched;  // the address fetched, or the message
    bool allowed;
  };
  const Case cases[] = {
      {"https://updates.tarnwick.app/beta/channels/beta/updater/latest.json",
       "https://updates.tarnwick.app/beta/channels/beta/updater/latest.json", true},
      {"https://updates.tarnwick.app:8443/latest.json?v=1", "https://updates.tarnwick.app:8443/latest.json?v=1", true},
      {"http://127.0.0.1:8080/latest.json", "http://127.0.0.1:8080/latest.json", true},
      {"http://127.0.0.1/latest.json", "http://127.0.0.1/latest.json", true},
      {"http://localhost:8080/latest.json", "http://localhost:8080/latest.json", true},
      {"HTTP://LOCALHOST:8080/latest.json", "http://localhost:8080/latest.json", true},
      // The host is the parser's: user information is not a host.
      {"http://127.0.0.1:1@other.host/latest.json", kInvalid, false},
      {"http://127.0.0.1@other.host/latest.json", kInvalid, false},
      {"http://localhost:80@other.host/latest.json", kInvalid, false},
      {"https://user:pw@updates.tarnwick.app/latest.json", kInvalid, false},
      {"http://127.0.0.1.example.com/latest.json", kHttps, false},
      {"http://localhost.evil.com/latest.json", kHttps, false},
      {"http://localhost./latest.json", kHttps, false},
      {"http://[::1]:8080/latest.json", kHttps, false},
      {"http://127.0.0.2/latest.json", kHttps, false},
      {"http://updates.tarnwick.app/latest.json", kHttps, false},
      {"http://127.0.0.1\\@other.host/latest.json", kInvalid, false},
      {"file:///etc/passwd", kInvalid, false},
      {"ftp://127.0.0.1/x", kHttps, false},
      {"https://host/with space", kInvalid, false},
      {"https://", kInvalid, false},
  };
  for (const Case& c : cases) {
    // Both functions run on each row, so the yes or no must agree with the address or message. In
    // the uppercase row the fetched address has its scheme and host in lowercase.
    EXPECT_EQ(static_cast<bool>(check_update_address(c.url)), c.allowed) << c.url;
    auto fetched = checked_update_address(c.url);
    EXPECT_EQ(fetched ? fetched.value() : fetched.error(), c.fetched) << c.url;
  }
}

}  // namespace
}  // namespace tw::updater
