// Points Git's global configuration at hostile user settings for the whole test binary.
#include "hostile_git_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>

#include "git_test_support.h"

namespace tw::gittest {
namespace {

// Made on the first call and the same for the rest of the run. The scripts, the attributes file
// and both configuration files live in it, so removing it at the end removes them all.
const std::string& folder() {
  static const std::string path = [] {
    std::string pattern = (fs::temp_directory_path() / "tw-hostile-XXXXXX").string();
    return std::string(::mkdtemp(pattern.data()));
  }();
  return path;
}

// Git starts these files as programs, so they need the interpreter line and the execute
// permission.
void write_script(const std::string& path, const std::string& body) {
  write_file(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
}

// Besides returning the text, this writes the files the text points to, so the settings never name
// a missing program. The paths are absolute because Git runs in many different repositories.
std::string settings_text() {
  const std::string& dir = folder();
  // Both scripts mark their output, so a diff that went through either of them cannot pass for
  // Git's own.
  write_script(dir + "/external-diff", "echo \"EXTERNAL DIFF $1\"\n");
  write_script(dir + "/textconv", "sed 's/^/TEXTCONV /' \"$1\"\n");
  // Gives every path the "hostile" diff driver, without which the textconv setting would apply to
  // no file.
  write_file(dir + "/attributes", "* diff=hostile\n");
  return "[diff]\n"
         "\tnoprefix = true\n"
         "\tmnemonicPrefix = true\n"
         "\tsrcPrefix = x/\n"
         "\tdstPrefix = y/\n"
         "\trenames = copies\n"
         "\tsuppressBlankEmpty = true\n"
         "\tsubmodule = log\n"
         "\texternal = " +
         dir +
         "/external-diff\n"
         "[diff \"hostile\"]\n"
         "\ttextconv = " +
         dir +
         "/textconv\n"
         "[status]\n"
         "\trenames = copies\n"
         "\tshowStash = true\n"
         "[color]\n"
         "\tui = always\n"
         "\tdiff = always\n"
         "\tstatus = always\n"
         "\tbranch = always\n"
         "\tgrep = always\n"
         "\tremote = always\n"
         "\tpush = always\n"
         "\ttransport = always\n"
         "\tadvice = always\n"
         "[core]\n"
         "\tquotePath = true\n"
         "\tattributesFile = " +
         dir +
         "/attributes\n"
         "[log]\n"
         "\tshowSignature = true\n"
         "[i18n]\n"
         "\tlogOutputEncoding = ISO-8859-1\n";
}

// GoogleTest runs SetUp before the first test of the binary and TearDown after the last, so the
// variable holds for all tests, also those in other source files.
class HostileGitConfig : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* old = ::getenv("GIT_CONFIG_GLOBAL");
    // An unset variable is kept apart from an empty one, so that TearDown can unset it again
    // instead of leaving it empty.
    saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("GIT_CONFIG_GLOBAL", hostile_global_config_path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      ::setenv("GIT_CONFIG_GLOBAL", saved_->c_str(), 1);
    else
      ::unsetenv("GIT_CONFIG_GLOBAL");
    // With an error code the removal does not throw, so a leftover file cannot fail the run.
    std::error_code ignored;
    fs::remove_all(folder(), ignored);
  }

 private:
  std::optional<std::string> saved_;
};

// Registered while the program's globals are initialised, before main runs the tests. GoogleTest
// owns the object and deletes it; the variable exists only to make the call happen.
[[maybe_unused]] ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new HostileGitConfig);

}  // namespace

const std::string& hostile_git_settings_path() {
  static const std::string path = [] {
    std::string file = folder() + "/hostile.gitconfig";
    write_file(file, settings_text());
    return file;
  }();
  return path;
}

const std::string& hostile_global_config_path() {
  static const std::string path = [] {
    std::string file = folder() + "/global.gitconfig";
    // The call to hostile_git_settings_path() writes the included file first if no one has asked
    // for it yet.
    write_file(file, "[include]\n\tpath = " + hostile_git_settings_path() +
                         "\n[user]\n\tname = Ana Tester\n\temail = ana@example.com\n");
    return file;
  }();
  return path;
}

// The hostile file is really what Git reads: a plain `git config` through the fixtures'
// runner, pointed at it, sees the settings.
TEST(HostileGitConfig, GitReadsTheHostileSettings) {
  TempDir dir;
  // The file is passed with -c because the fixtures' own Git commands do not see the global
  // configuration.
  auto run = run_program(dir.path(), platform::find_git_executable(),
                         {"-c", "include.path=" + hostile_global_config_path(), "config", "--get-regexp",
                          "^(diff\\.noprefix|status\\.renames|color\\.ui|user\\.name)$"});
  // The values come in file order: the include stands before the user section, so the identity is
  // last.
  EXPECT_EQ(run.out, "diff.noprefix true\nstatus.renames copies\ncolor.ui always\nuser.name Ana Tester\n");
  // The other half of the check: the application's Git code gets the file through this variable.
  const char* global = ::getenv("GIT_CONFIG_GLOBAL");
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(std::string(global), hostile_global_config_path());
}

}  // namespace tw::gittest
