// Installing Git: through a stand-in PackageKit client when one is on PATH, otherwise an
// answer naming the system's command; one installation at a time.
#include "desktop/git_installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "../support/eventually.h"
#include "app/headless_app.h"
#include "desktop_test_support.h"
#include "platform/package_installer.h"

namespace tw::desktop {
namespace {

namespace fs = std::filesystem;
using desktoptest::write_script;

// This git is found on PATH but fails, and the manual answer below expects `installed` to be false
// for it. It therefore takes the "install" road, while a git that runs but is too old takes
// "update".
constexpr const char* kBrokenGit = "echo 'git: falta libcurl' >&2\nexit 1\n";

// PATH holds only a temporary folder with a stand-in "git" (and a stand-in "pkcon" when a
// test writes one), so the system's own Git and installers are never used.
class GitInstallation : public ::testing::Test {
 protected:
  // `dir` is declared before `path_`, so the folder exists when its path goes into PATH, and at
  // the end `path_` is destroyed first. Keep that order of declaration.
  GitInstallation() : path_("PATH", dir.path()) {}
  void git_script(const std::string& body) { write_script(dir / "git", body); }
  // A PackageKit client that records its arguments, then runs `body`.
  void pkcon_script(const std::string& body) {
    // The arguments are written before `body` runs, so pkcon-args exists while the installer is
    // still busy, and its absence shows that pkcon never started. `echo "$@"` joins the arguments
    // with single spaces on one line, and `>` keeps only the latest call. With this PATH, bodies
    // can use shell builtins or full paths such as /bin/sleep.
    write_script(dir / "pkcon", "echo \"$@\" > '" + (dir / "pkcon-args") + "'\n" + body);
  }
  gittest::TempDir dir;

 private:
  desktoptest::ScopedEnv path_;
};

TEST_F(GitInstallation, InstallsAMissingGitThroughPackageKit) {
  git_script(kBrokenGit);
  pkcon_script("printf '#!/bin/sh\\necho git version 2.45.2\\n' > '" + (dir / "git") + "'\n");
  auto result = install_git_engine(git::system_git());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(gittest::read_file(dir / "pkcon-args"), "--noninteractive --plain install git\n");
  EXPECT_FALSE(result.value().pending);
  EXPECT_EQ(result.value().message, "Git se instaló y está listo para Tarnwick.");
  EXPECT_TRUE(result.value().environment.compatible);
  EXPECT_EQ(result.value().environment.installation.method, "packagekit");
}

TEST_F(GitInstallation, UpdatesAGitThatIsTooOld) {
  git_script("echo 'git version 2.20.1'\n");
  // Success without touching git: the exit code alone must not count as an installed Git, so the
  // answer has to come from checking again.
  pkcon_script("exit 0\n");
  auto result = install_git_engine(git::system_git());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(gittest::read_file(dir / "pkcon-args"), "--noninteractive --plain update git\n");
  // The installer ended well but this process still finds the old Git.
  EXPECT_TRUE(result.value().pending);
  EXPECT_EQ(result.value().message,
            "El instalador terminó. Vuelve a comprobar Git; si no aparece, reinicia Tarnwick para actualizar el "
            "entorno.");
  EXPECT_EQ(result.value().environment.version, "git version 2.20.1");
}

TEST_F(GitInstallation, ReportsTheInstallersFailure) {
  git_script(kBrokenGit);
  // The three bodies fix where the detail comes from: standard error wins over standard output and
  // loses its outer spaces, standard output serves when standard error is empty, and with neither
  // the message ends after the code.
  const struct {
    std::string body;
    std::string message;
  } cases[] = {
      {"echo 'salida normal'\necho '  Error: no autorizado  ' >&2\nexit 4\n",
       "La instalación no se completó (código 4). Error: no autorizado"},
      {"echo 'Package not found'\nexit 5\n", "La instalación no se completó (código 5). Package not found"},
      {"exit 1\n", "La instalación no se completó (código 1)."},
  };
  for (const auto& c : cases) {
    // Each pass replaces the same pkcon file. The second and third cases also need the failed run
    // before them to have ended its turn, or they would be told that an installation is in
    // progress.
    pkcon_script(c.body);
    auto result = install_git_engine(git::system_git());
    ASSERT_FALSE(result) << c.body;
    EXPECT_EQ(result.error(), c.message);
  }
}

TEST_F(GitInstallation, WithoutPackageKitTheAnswerNamesTheCommand) {
  git_script(kBrokenGit);
  // There is no pkcon in the folder here. That is a successful answer carrying instructions, not
  // an error.
  auto result = install_git_engine(git::system_git());
  ASSERT_TRUE(result) << result.error();
  EXPECT_FALSE(result.value().pending);
  EXPECT_FALSE(result.value().environment.installed);
  const auto& option = result.value().environment.installation;
  EXPECT_EQ(option.method, "manual");
  EXPECT_FALSE(option.available);
  // The command depends on the system that runs the test, so the expected text is built from the
  // option itself: with "sudo apt install git" it reads «sudo apt install git» after "con", and
  // without a command it speaks of the package manager in general.
  const std::string how = option.manual_command ? "Instala Git desde una terminal con «" + *option.manual_command + "»"
                                                : std::string("Instala Git con el gestor de paquetes de tu sistema");
  EXPECT_EQ(result.value().message,
            "PackageKit no está disponible en este equipo. " + how + " y vuelve a comprobar Git.");
}

TEST_F(GitInstallation, ACompatibleGitIsNotReinstalled) {
  git_script("echo 'git version 2.45.1'\n");
  pkcon_script("exit 0\n");
  auto result = install_git_engine(git::system_git());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value().message, "Git ya está instalado y es compatible.");
  // pkcon would have succeeded if called, so only the missing record shows that it was left alone.
  EXPECT_FALSE(fs::exists(dir / "pkcon-args"));
}

TEST_F(GitInstallation, OneInstallationRunsAtATime) {
  git_script(kBrokenGit);
  // The installer waits until the test lets it end.
  pkcon_script("while [ ! -e '" + (dir / "release") + "' ]; do /bin/sleep 0.01; done\nexit 2\n");
  auto first = std::async(std::launch::async, [] { return install_git_engine(git::system_git()); });
  // The record appears once the first installation has started pkcon, which then waits for the
  // "release" file. Without this wait the second request could arrive first and be the one that
  // runs.
  ASSERT_TRUE(testsupport::eventually([&] { return fs::exists(dir / "pkcon-args"); }));
  HeadlessApp app;
  // The first call goes straight to the function and this one through the app's command, so both
  // must see the same running installation.
  auto second = app.call("install_git_engine", Json::object());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "Ya hay una instalación de Git en curso.");
  // Creating the file ends the script's loop, and its `exit 2` becomes the code in the first
  // call's message.
  gittest::write_file(dir / "release", "");
  auto ended = first.get();
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error(), "La instalación no se completó (código 2).");
  // A rejected installation lowers the flag too.
  auto third = app.call("install_git_engine", Json::object());
  // The "release" file is still there, so this pkcon run ends at once with code 2. Getting that
  // code, not the "en curso" message, shows that a new installation was really started.
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error(), "La instalación no se completó (código 2).");
}

TEST(ManualInstallCommand, FollowsTheSystemsFamily) {
  // The cases cover an ID after another line, bare, single and double quoted values, and systems
  // known through ID_LIKE: garuda gives pacman through "arch", and nobara gives dnf from a list of
  // three names.
  const struct {
    const char* os_release;
    const char* command;
  } cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n", "sudo apt install git"},
      {"ID=ubuntu\nID_LIKE=debian\n", "sudo apt install git"},
      {"ID=\"fedora\"\n", "sudo dnf install git"},
      {"ID=garuda\nID_LIKE=arch\n", "sudo pacman -S git"},
      {"ID='opensuse-tumbleweed'\nID_LIKE=\"opensuse suse\"\n", "sudo zypper install git"},
      {"ID=alpine\n", "sudo apk add git"},
      {"ID=nobara\nID_LIKE=\"rhel centos fedora\"\n", "sudo dnf install git"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::manual_install_command(c.os_release, "git"), c.command) << c.os_release;
  // An empty PATH keeps the programs of the machine running the test from swaying the answer for
  // an unknown system.
  gittest::TempDir empty;
  desktoptest::ScopedEnv path("PATH", empty.path());
  EXPECT_EQ(platform::manual_install_command("ID=unknownos\n", "git"), std::nullopt);
}

}  // namespace
}  // namespace tw::desktop
