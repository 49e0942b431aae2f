// The embedded interface, the policy sent with it, and the window permission table.
#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "app/app_config.h"
#include "core/version.h"
#include "shell/embedded_assets.h"
#include "shell/permissions.h"

namespace tw {
namespace {

// Builds a hash source as a policy's script-src takes it: the base64 of the raw 32-byte digest,
// not of its hex text, with the single quotes as part of the value.
std::string sha256_source(const std::string& bytes) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  gsize len = sizeof digest;
  // `len` goes in as the room in `digest` and comes back as the number of bytes written, which the
  // encoding below uses.
  g_checksum_get_digest(sum, digest, &len);
  g_checksum_free(sum);
  gchar* b64 = g_base64_encode(digest, len);
  std::string out = "'sha256-" + std::string(b64) + "'";
  g_free(b64);
  return out;
}

// The lookup must not normalise what it is given: a missing leading slash, other letter case, a
// trailing slash, a shortened name and a ".." segment each have to miss.
TEST(EmbeddedAssets, PagesDecompressToThemselvesAndLookupIsExact) {
  for (const char* page : {"/index.html", "/startup.html"}) {
    const EmbeddedAsset* asset = find_asset(page);
    ASSERT_NE(asset, nullptr) << page;
    auto bytes = decompress_asset(*asset);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_NE(bytes->find("<div id=\"root\">"), std::string::npos) << page;
    EXPECT_EQ(asset->mime, "text/html; charset=utf-8");
  }
  // Dereferencing the result without a check relies on the loop above, whose ASSERT has already
  // ended the test if /startup.html is not in the table.
  EXPECT_NE(decompress_asset(*find_asset("/startup.html"))->find("Tarnwick · Iniciando"), std::string::npos);
  for (const char* miss : {"/", "index.html", "/INDEX.HTML", "/index.html/", "/index.htm", "/../index.html"})
    EXPECT_EQ(find_asset(miss), nullptr) << miss;
}

// Recomputes the hashes from the decompressed scripts, so an asset that changed without its listed
// hash fails here. Two scripts with equal bytes would need two equal entries, because the lists
// are compared whole.
TEST(EmbeddedAssets, ScriptHashListHasOneMatchingEntryPerScript) {
  std::vector<std::string> expected;
  for (const EmbeddedAsset& asset : embedded_assets()) {
    const std::string_view path = asset.path;
    // The length tests come first because a shorter path would wrap the unsigned subtraction and
    // make substr throw. The second suffix is needed as well: the last three characters of "a.mjs"
    // are "mjs", not ".js".
    const bool script = (path.size() > 3 && path.substr(path.size() - 3) == ".js") ||
                        (path.size() > 4 && path.substr(path.size() - 4) == ".mjs");
    if (!script) continue;
    auto bytes = decompress_asset(asset);
    ASSERT_TRUE(bytes.has_value()) << path;
    expected.push_back(sha256_source(*bytes));
  }
  // With no script found, two empty lists would compare equal and the test would pass without
  // checking a hash.
  ASSERT_FALSE(expected.empty());
  // script_hashes() is compared as it stands, so it has to be in ascending order itself.
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> listed(script_hashes().begin(), script_hashes().end());
  EXPECT_EQ(listed, expected);
  const std::string csp = build_app_config(script_hashes()).csp;
  for (const std::string& hash : expected) EXPECT_NE(csp.find(hash), std::string::npos);
}

TEST(EmbeddedAssets, EveryEntryDecompressesAndTheTableIsSorted) {
  auto assets = embedded_assets();
  for (std::size_t i = 0; i < assets.size(); ++i) {
    if (i > 0) {
      // Strictly less also rules out two entries with the same path, which a plain sorted order
      // would allow.
      EXPECT_LT(assets[i - 1].path, assets[i].path);
    }
    EXPECT_TRUE(decompress_asset(assets[i]).has_value()) << assets[i].path;
  }
}

// The windows are told apart by position, main at 0 and startup at 1, so the count is asserted
// before either is indexed. The main window starts hidden while the startup window is visible.
TEST(AppConfig, WindowsAndPolicy) {
  AppConfig config = build_app_config({});
  ASSERT_EQ(config.windows.size(), 2u);
  const WindowConfig& main = config.windows[0];
  const WindowConfig& startup = config.windows[1];
  EXPECT_EQ(main.label, "main");
  EXPECT_FALSE(main.visible);
  EXPECT_EQ(std::make_pair(main.min_width, main.min_height), std::make_pair(960, 620));
  EXPECT_EQ(startup.title, "Tarnwick · Iniciando");
  EXPECT_TRUE(startup.visible && startup.center && !startup.decorations && !startup.resizable && startup.skip_taskbar);
  EXPECT_EQ(std::vector<int>(startup.background, startup.background + 4), (std::vector<int>{0x2E, 0x34, 0x40, 0xFF}));
  EXPECT_EQ(config.identifier, "com.mosslantern.app");
}

// The main window is drawn in the page's default background until the page paints: the
// shell's colour is the one the palette gives the page.
TEST(AppConfig, MainWindowHasThePagesDefaultBackground) {
  AppConfig config = build_app_config({});
  const WindowConfig& main = config.windows[0];
  ASSERT_TRUE(main.has_background);
  // Reads the stylesheet from the source tree when the test runs, so a colour changed there
  // without the shell's colour fails without any edit here.
  std::ifstream file(TARNWICK_SOURCE_DIR "/ui/src/appearance/palette.css");
  std::string css((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The key ends in "#", so the six characters after its first occurrence are the hex digits. For
  // instance, 2e3440 would be cut into 2e, 34 and 40 and give 46, 52 and 64.
  const std::string key = "--mlq-bg: #";
  const std::size_t at = css.find(key);
  ASSERT_NE(at, std::string::npos);
  const std::string hex = css.substr(at + key.size(), 6);
  std::vector<int> palette;
  for (int i = 0; i < 3; ++i) palette.push_back(std::stoi(hex.substr(i * 2, 2), nullptr, 16));
  // The six digits carry no alpha, so the window's fourth value has to be fully opaque.
  palette.push_back(0xFF);
  EXPECT_EQ(std::vector<int>(main.background, main.background + 4), palette);
}

TEST(AppConfig, ContentSecurityPolicyHasEachDirectiveOnce) {
  AppConfig config = build_app_config({});
  EXPECT_EQ(config.version, tw::kVersion);
  // Eight directives, each once.
  std::map<std::string, int> directives;
  // Splits the policy at each ";" and counts the first word of every part, after dropping the
  // spaces before it. From "default-src 'self'; img-src data:" it would count default-src and
  // img-src. The break ends a policy whose last directive has no ";" after it.
  std::size_t start = 0;
  while (start < config.csp.size()) {
    std::size_t end = config.csp.find(';', start);
    std::string part = config.csp.substr(start, end == std::string::npos ? std::string::npos : end - start);
    part.erase(0, part.find_first_not_of(' '));
    directives[part.substr(0, part.find(' '))]++;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Counts are compared rather than names alone because a browser ignores a repeated directive, so
  // a second script-src would have no effect and show no error.
  EXPECT_EQ(directives, (std::map<std::string, int>{{"connect-src", 1},
                                                    {"default-src", 1},
                                                    {"font-src", 1},
                                                    {"img-src", 1},
                                                    {"media-src", 1},
                                                    {"script-src", 1},
                                                    {"style-src", 1},
                                                    {"worker-src", 1}}));
}

TEST(Permissions, TableShapeAndWhoMayCallWhat) {
  std::map<std::string, std::pair<int, int>> per_facility;  // facility -> (both, main only)
  std::set<std::string_view> names;
  for (const FacilityGrant& grant : facility_grants()) {
    // insert() reports false for an operation already in the set, so a duplicate grant fails by
    // name.
    EXPECT_TRUE(names.insert(grant.operation).second) << grant.operation;
    // Takes the word between "plugin:", which is 7 characters long, and the bar. In
    // "plugin:dialog|open" the bar is at 13, so 6 characters are taken: "dialog".
    std::string facility(grant.operation.substr(7, grant.operation.find('|') - 7));
    // Main holds every grant, so a grant that startup also has counts as "both" and the rest as
    // "main only".
    ASSERT_TRUE(grant.main);
    (grant.startup ? per_facility[facility].first : per_facility[facility].second)++;
  }
  // The table below adds up to the same number: 92 operations for both windows and 10 for main
  // only.
  EXPECT_EQ(names.size(), 102u);
  EXPECT_EQ(per_facility, (std::map<std::string, std::pair<int, int>>{{"app", {8, 0}},
                                                                      {"dialog", {0, 3}},
                                                                      {"event", {4, 0}},
                                                                      {"image", {5, 0}},
                                                                      {"menu", {22, 0}},
                                                                      {"opener", {0, 2}},
                                                                      {"path", {8, 0}},
                                                                      {"process", {0, 1}},
                                                                      {"resources", {1, 0}},
                                                                      {"tray", {12, 0}},
                                                                      {"updater", {0, 4}},
                                                                      {"webview", {4, 0}},
                                                                      {"window", {28, 0}}}));

  struct Case {
    const char* op;
    const char* label;
    bool own;
    bool allowed;
  };
  // plugin:event|listen shows the three conditions apart: startup may call it, a label without
  // grants may not, and even main may not when `own` is false. plugin:window|set_size is refused
  // to main too, so belonging to a known facility is not enough.
  const Case cases[] = {
      {"plugin:dialog|open", "main", true, true},          {"plugin:dialog|open", "startup", true, false},
      {"plugin:opener|open_url", "startup", true, false},  {"plugin:process|restart", "startup", true, false},
      {"plugin:updater|check", "startup", true, false},    {"plugin:event|listen", "startup", true, true},
      {"plugin:window|inner_size", "startup", true, true}, {"plugin:event|listen", "settings", true, false},
      {"plugin:event|listen", "main", false, false},       {"plugin:window|set_size", "main", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(facility_allowed(c.op, c.label, c.own), c.allowed) << c.op << " from " << c.label;
  EXPECT_EQ(not_allowed_text("plugin:dialog|open"), "Command plugin:dialog|open not allowed by ACL");

  // The opener's scope is the interface's allow-list (the full table is in opener_allow_list_test).
  for (const char* url : {"https://github.com/x", "https://gitlab.com/group/project", "https://git-scm.com/install/"})
    EXPECT_TRUE(opener_url_allowed(url)) << url;
  for (const char* url :
       {"http://example.invalid", "mailto:a@b.c", "tel:+34123", "HTTPS://X", "https://example.com/x", "ftp://x",
        "file:///etc/passwd", "javascript:alert(1)", "", "https:/x", "tarnwick://localhost/"})
    EXPECT_FALSE(opener_url_allowed(url)) << url;
}

}  // namespace
}  // namespace tw
