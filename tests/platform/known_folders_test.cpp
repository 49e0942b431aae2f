// The desktop folder the clone dialog fills in: the one the session names in
// ~/.config/user-dirs.dirs ("$HOME/Escritorio" on a Spanish system), else $HOME/Desktop, and the
// home folder when the named one does not exist. GLib reads the session's file once per process
// and keeps the answer, so each case asks in a process of its own: this test program started
// again with the case's HOME, which answers before any test runs.
#include "platform/known_folders.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/temp_folder.h"

namespace tw::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAnswerTo = "TW_DESKTOP_FOLDER_ANSWER_TO";

// In the started program: writes desktop_folder()'s answer to the file the variable names and ends.
[[maybe_unused]] const bool answered_as_child = [] {
  const char* answer = std::getenv(kAnswerTo);
  if (answer == nullptr) return false;
  auto folder = desktop_folder();
  std::ofstream(answer) << (folder ? folder.value() : "error: " + folder.error());
  std::_Exit(0);
}();

// desktop_folder() as a program started with HOME=`home` (and no XDG_CONFIG_HOME) answers it.
std::string desktop_folder_with_home(const std::string& home, const std::string& answer) {
  std::vector<std::string> env = {"HOME=" + home, std::string(kAnswerTo) + "=" + answer, "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  char* argv[] = {self.data(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return "not started";
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "ended badly";
  std::ifstream in(answer);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DesktopFolder, IsTheSessionsDesktopWhenItExistsElseTheHomeFolder) {
  struct Case {
    const char* what;
    const char* user_dirs;             // the contents of ~/.config/user-dirs.dirs, or null for none
    std::vector<std::string> folders;  // made under the home folder
    std::string expected;              // under the home folder ("" is the home folder itself)
  };
  const Case cases[] = {
      {"a Spanish session's Escritorio",
       "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n",
       {"Escritorio", "Desktop"},
       "/Escritorio"},
      {"a named desktop that is not there", "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n", {"Desktop"}, ""},
      {"an absolute path in the file", "XDG_DESKTOP_DIR=\"@HOME@/Mesa\"\n", {"Mesa"}, "/Mesa"},
      {"no file, a Desktop folder", nullptr, {"Desktop"}, "/Desktop"},
      {"no file, no Desktop folder", nullptr, {}, ""},
  };
  for (const Case& c : cases) {
    testsupport::TempFolder dir("tw-desktop");
    const std::string home = dir / "casa";
    fs::create_directories(home + "/.config");
    for (const std::string& folder : c.folders) fs::create_directory(home + "/" + folder);
    if (c.user_dirs != nullptr) {
      std::string text = c.user_dirs;
      if (auto at = text.find("@HOME@"); at != std::string::npos) text.replace(at, 6, home);
      std::ofstream(home + "/.config/user-dirs.dirs") << text;
    }
    EXPECT_EQ(desktop_folder_with_home(home, dir / "answer"), home + c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tw::platform
