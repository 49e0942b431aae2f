// Which Git the application would run and whether it is recent enough, with the installed Git
// and with stand-in programs called "git" first on PATH.
#include "desktop/git_environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "../git/git_test_support.h"
#include "app/headless_app.h"
#include "platform/package_installer.h"

namespace tw::desktop {
namespace {

using Version = std::array<std::uint32_t, 3>;

TEST(GitVersion, ReadsGitsVersionLine) {
  // A missing third number becomes 0, but a missing second one gives no version. 4294967296 is
  // 2^32, one more than a 32-bit field holds, so it is refused and not wrapped. Text after the
  // numbers, such as .windows.1, is ignored.
  const struct {
    const char* text;
    std::optional<Version> expected;
  } cases[] = {
      {"git version 2.45.1.windows.1", Version{2, 45, 1}},
      {"  git version 2.39.5\n", Version{2, 39, 5}},
      {"git version 2.25", Version{2, 25, 0}},
      {"git version +2.30.0 (Apple Git-1)", Version{2, 30, 0}},
      {"git version 3", std::nullopt},
      {"git version 2..1", std::nullopt},
      {"git version 2.x.1", std::nullopt},
      {"git version 2.45.4294967296", std::nullopt},
      {"Git version 2.45.1", std::nullopt},
      {"git version ", std::nullopt},
      {"git  version 2.45.1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_git_version(c.text), c.expected) << c.text;
}

// Puts a folder holding one "git" script first on PATH for the test's length.
class StandInGit : public ::testing::Test {
 protected:
  // Keeps the rest of PATH behind the script's folder. Call it once per test: a second call would
  // save the changed PATH as the old one.
  void use_script(const std::string& body) {
    const std::string script = dir.path() + "/git";
    gittest::write_file(script, "#!/bin/sh\n" + body);
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const char* path = ::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    saved_ = path ? std::optional<std::string>(path) : std::nullopt;
    ::setenv("PATH", (dir.path() + ":" + saved_.value_or("/usr/bin")).c_str(), 1);
  }
  // Runs before dir is destroyed, so the saved PATH is back while the script's folder still
  // exists.
  void TearDown() override {
    if (saved_) ::setenv("PATH", saved_->c_str(), 1);
  }
  gittest::TempDir dir;

 private:
  std::optional<std::string> saved_;
};

TEST_F(StandInGit, AnOldGitIsInstalledButNotCompatible) {
  use_script("echo 'git version 2.20.1'\n");
  GitEnvironment env = probe_git_environment(git::system_git());
  EXPECT_TRUE(env.installed);
  EXPECT_FALSE(env.compatible);
  EXPECT_EQ(env.version, "git version 2.20.1");
  EXPECT_EQ(env.executable, dir.path() + "/git");
  EXPECT_EQ(env.error, "Tarnwick requiere Git 2.25.0 o posterior. Actualiza Git para usar todas las funciones.");
}

TEST_F(StandInGit, AGitThatFailsIsNotInstalledAndSaysWhy) {
  // The blanks around the message must be gone from error, which carries the standard error text
  // and not the exit code.
  use_script("echo '  no se puede leer la configuración  ' >&2\nexit 3\n");
  GitEnvironment env = probe_git_environment(git::system_git());
  EXPECT_FALSE(env.installed);
  EXPECT_FALSE(env.compatible);
  EXPECT_EQ(env.version, std::nullopt);
  EXPECT_EQ(env.executable, std::nullopt);
  EXPECT_EQ(env.error, "no se puede leer la configuración");
}

TEST(GitEnvironmentProbe, TheInstalledGitIsReadyThroughTheCommands) {
  HeadlessApp app;
  auto answer = app.call("get_git_environment", Json::object());
  ASSERT_TRUE(answer) << answer.error();
  const Json& env = answer.value();
  std::vector<std::string> keys;
  for (const auto& item : env.items()) keys.push_back(item.key());
  // The list is compared in order, so the answer's field order is fixed as well.
  EXPECT_EQ(keys, (std::vector<std::string>{"os", "osName", "architecture", "version", "executable", "installed",
                                            "compatible", "minimumVersion", "error", "installation"}));
  EXPECT_EQ(env["installed"], true);
  EXPECT_EQ(env["compatible"], true);
  EXPECT_EQ(env["error"], nullptr);
  EXPECT_EQ(env["minimumVersion"], "2.25.0");
  EXPECT_EQ(env["executable"].get<std::string>().front(), '/');
  // PackageKit's client decides the offer; without it the system's own command is named.
  const bool packagekit = platform::find_packagekit_client().has_value();
  EXPECT_EQ(env["installation"]["available"], packagekit);
  EXPECT_EQ(env["installation"]["method"], packagekit ? "packagekit" : "manual");
  EXPECT_EQ(env["installation"]["officialUrl"], "https://git-scm.com/install/linux");

  auto version = app.call("git_version", Json::object());
  ASSERT_TRUE(version) << version.error();
  EXPECT_EQ(version.value(), env["version"]);
}

}  // namespace
}  // namespace tw::desktop
