// Which shells the terminal offers: read from a shells file and the login shell, kept only
// when executable and able to run the command wrapper, one per id, the first the default.
#include "terminal/shells.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../git/git_test_support.h"
#include "platform/shell_processes.h"

namespace tw::terminal {
namespace {

using gittest::TempDir;

// One program path and what the lookup must give for it. An empty id means the path must be
// refused, and label and args are then never compared.
struct PathCase {
  std::string path;
  std::optional<std::string> id;
  std::string label;
  std::vector<std::string> args;
};

TEST(TerminalShells, EachProgramHasItsIdLabelAndArguments) {
  const std::vector<PathCase> cases = {
      {"/bin/sh", "posix", "Shell del sistema", {}},
      {"/usr/bin/bash", "bash", "Bash", {"--noprofile", "--norc"}},
      {"/bin/dash", "dash", "Dash", {}},
      {"/usr/bin/zsh", "zsh", "Zsh", {}},
      {"/bin/mksh", "mksh", "MirBSD Korn Shell", {}},
      {"/bin/rbash", std::nullopt, "", {}},
      {"/usr/bin/tmux", std::nullopt, "", {}},
      {"/usr/bin/fish", std::nullopt, "", {}},
      {"/bin/tcsh", std::nullopt, "", {}},
      {"bash", std::nullopt, "", {}},
  };
  // The assertion checks that a shell is present exactly when an id is expected, so past the skip
  // both optionals hold a value and can be dereferenced.
  for (const auto& c : cases) {
    auto shell = shell_for_path(c.path);
    ASSERT_EQ(shell.has_value(), c.id.has_value()) << c.path;
    if (!shell) continue;
    EXPECT_EQ(shell->path, c.path);
    EXPECT_EQ(shell->id, *c.id);
    EXPECT_EQ(shell->label, c.label);
    EXPECT_EQ(shell->args, c.args);
  }
}

TEST(TerminalShells, OneEntryPerIdInOrderAndOnlyTheFirstIsTheDefault) {
  // Six paths leave three shells: /usr/bin/sh and /bin/bash repeat the ids posix and bash, so the
  // earlier path stays, and /bin/rbash has no id at all.
  auto shells = shells_from_paths({"/usr/bin/bash", "/bin/sh", "/usr/bin/sh", "/bin/bash", "/bin/rbash", "/bin/dash"});
  ASSERT_EQ(shells.size(), 3u);
  EXPECT_EQ(shells[0].path, "/usr/bin/bash");
  EXPECT_EQ(shells[1].path, "/bin/sh");
  EXPECT_EQ(shells[2].id, "dash");
  // Compared as text, so the order of the keys counts too; neither path nor arguments appear in
  // it.
  EXPECT_EQ(shells_to_json(shells).dump(),
            R"([{"id":"bash","label":"Bash","isDefault":true},{"id":"posix","label":"Shell del sistema",)"
            R"("isDefault":false},{"id":"dash","label":"Dash","isDefault":false}])");
  EXPECT_EQ(shells_to_json({}).dump(), "[]");
}

TEST(TerminalShells, TheShellsFileAndTheLoginShellGiveExecutableFilesOnly) {
  TempDir dir;
  // Both files carry the name of a known shell, so only their mode bits set them apart. The folder
  // zsh has its execute bits set, yet must be left out for not being a regular file.
  const std::string runnable = dir / "bash";
  const std::string plain = dir / "dash";
  gittest::write_file(runnable, "#!/bin/sh\n");
  gittest::write_file(plain, "not a program\n");
  ::chmod(runnable.c_str(), 0755);
  ::chmod(plain.c_str(), 0644);
  ::mkdir((dir / "zsh").c_str(), 0755);
  const std::string listing = dir / "shells";
  gittest::write_file(listing, "# comment\n\n  /bin/sh  \n" + plain + "\n" + dir / "zsh" + "\n" + dir / "missing" +
                                   "\nrelative/sh\n" + runnable + " # trailing comment\n");

  // The login shell comes first and is not repeated when the listing names it again.
  EXPECT_EQ(platform::usable_shells(listing, runnable), (std::vector<std::string>{runnable, "/bin/sh"}));
  // A login shell that is relative, not executable or absent adds nothing, and the listing's own
  // order stands.
  EXPECT_EQ(platform::usable_shells(listing, std::string("bash")), (std::vector<std::string>{"/bin/sh", runnable}));
  EXPECT_EQ(platform::usable_shells(listing, plain), (std::vector<std::string>{"/bin/sh", runnable}));
  EXPECT_EQ(platform::usable_shells(listing, std::nullopt), (std::vector<std::string>{"/bin/sh", runnable}));
  EXPECT_TRUE(platform::usable_shells(dir / "no-such-file", std::nullopt).empty());
}

TEST(TerminalShells, ThePromptShowsTheFolderAsText) {
  EXPECT_EQ(terminal_prompt("/work/repo"), "/work/repo $");
  EXPECT_EQ(terminal_prompt("/work/caf\xC3\xA9"), "/work/caf\xC3\xA9 $");
  // The byte FF never occurs in UTF-8, so U+FFFD takes its place, while the valid é above passes
  // unchanged.
  EXPECT_EQ(terminal_prompt("/work/bad\xFF"), "/work/bad\xEF\xBF\xBD $");
}

}  // namespace
}  // namespace tw::terminal
