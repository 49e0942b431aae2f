// New commits with the chosen identity, and rewriting the newest commit's message.
#include "../merge_operations/killed_run_support.h"
#include "git/hook_trace.h"
#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

// Drives the commit commands through the application's command table on a real repository and
// checks two things each time: the text of the answer, and what Git then holds. Answers read "ok:"
// plus JSON, or "error:" plus a sentence and, where hooks spoke, " | detail:" and their output.
// SetUp makes the commit kept in first, and tests of refused commands compare HEAD with it to show
// that nothing was written. Tests that need the kind of an error go through app.call, which keeps
// it, while call gives only text. Hook tests install scripts in the repository, and loops undo
// each case before the next one starts.
class Commits : public WorkingTreeTest {
 protected:
  // The order matters: the commit at the end needs the repository, and Git needs an identity
  // before it will commit.
  void SetUp() override {
    WorkingTreeTest::SetUp();
    init_with_identity(repo);
    first = commit_files(repo, {{"f.txt", "1\n"}}, "primero");
  }
  // Builds the arguments of commit_changes and runs nothing. The defaults pass the identity
  // checks, so a test gives only the part it is about.
  Json commit(const std::string& message, const std::string& name = "Bea Autora",
              const std::string& email = "bea@example.com") {
    return {{"repoPath", repo}, {"message", message}, {"identityName", name}, {"identityEmail", email}};
  }
  // Reads the newest commit in a git log format; trimming drops the newline that git log adds, so
  // results compare as plain text.
  std::string last(const char* format) {
    return trimmed(git_out(repo, {"log", "-1", std::string("--format=") + format}));
  }
  // Full hash of the only commit SetUp makes: HEAD still being equal to it means that no commit or
  // rewrite went through.
  std::string first;
};

TEST_F(Commits, CommitUsesTheChosenIdentityForAuthorAndCommitter) {
  write_file(repo + "/f.txt", "2\n");
  git_out(repo, {"add", "f.txt"});
  // Message, name and address all carry outer spaces, and the check on the stored commit below
  // expects none of them.
  std::string answer = call("commit_changes", commit("  Mensaje con ñ \n", "  Bea Autora ", " bea@example.com "));
  // The answer is Git's own summary line as a JSON string, so it opens with a quote, a bracket and
  // the branch name; the hash that follows changes from run to run and is not compared.
  EXPECT_EQ(answer.substr(0, 10), "ok:\"[main ") << answer;
  EXPECT_EQ(answer.back(), '"');
  // Git records author and committer apart, so both pairs are read: an identity given for the
  // author alone would leave %cn and %ce with another one.
  EXPECT_EQ(last("%s|%an|%ae|%cn|%ce"), "Mensaje con ñ|Bea Autora|bea@example.com|Bea Autora|bea@example.com");
}

TEST_F(Commits, MessageAndIdentityChecksComeBeforeGit) {
  write_file(repo + "/f.txt", "2\n");
  git_out(repo, {"add", "f.txt"});
  // Each ñ takes two bytes in UTF-8, so this is 500 characters in 1000 bytes; a limit counted in
  // bytes would refuse it.
  std::string ñ500;
  for (int i = 0; i < 500; ++i) ñ500 += "ñ";
  struct Case {
    Json args;
    const char* answer;
  };
  // The first case has a bad message, name and address at once and gets the message's answer,
  // which fixes the order of the checks. The others break one thing each: 501 characters, a
  // control character in the name (answered with the sentence about its length), and an address
  // without @.
  const Case cases[] = {
      {commit("   ", "Bad\x01Name", "bad"), "error:Escribe un mensaje para el commit."},
      {commit(ñ500 + "ñ"), "error:El mensaje del commit no puede superar 500 caracteres."},
      {commit("ok", "Bad\x01Name"), "error:El nombre de autor debe tener entre 1 y 120 caracteres."},
      {commit("ok", "Bea", "bea.example.com"), "error:Escribe un correo válido para identificar tus commits."},
  };
  for (const Case& c : cases) EXPECT_EQ(call("commit_changes", c.args), c.answer);
  EXPECT_EQ(head(repo), first);
  // 502 characters with the outer spaces, yet accepted: the limit applies to the trimmed message.
  EXPECT_EQ(call("commit_changes", commit(" " + ñ500 + " ")).substr(0, 9), "ok:\"[main");
  EXPECT_EQ(last("%s"), ñ500);
}

// A hook that refuses the commit, or the rewrite of the newest commit's message: the answer
// names the hook that refused, as Git's trace of the run tells it (never another hook that ran
// before it and passed), with what the hooks wrote as the detail (their own "error:" lines
// too); Git's own refusals stay Git's text.
TEST_F(Commits, AHookRefusalIsNamedBeforeTheHooksOutput) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> hooks;  // hook name, script body
    bool hooks_path;                                         // in a core.hooksPath folder
    // When false, the index equals HEAD, so Git itself finds nothing to commit even though the
    // hook passes.
    bool staged;
    std::string answer;  // the whole answer, or the start of Git's own text after "~"
  };
  // The nonzero exit status is what makes Git stop. The second line starts like one of Git's own
  // errors, to show that such a line from a hook stays in the detail.
  const std::string refuse = "echo 'lint: 2 problemas' >&2\necho 'error: espacio al final' >&2\nexit 1\n";
  // The name in the answer can't be worked out from the output: a passing pre-commit may speak
  // while the refusing hook is silent, and the detail then holds the words of both in the order
  // they ran. A silent refusal has no detail part at all. Hooks that run Git pass their
  // environment on to those commands, which can then write to the same trace; one of them even
  // fails, and must not be taken for the refusal.
  const std::vector<Case> cases = {
      {"pre-commit refuses",
       {{"pre-commit", refuse}},
       false,
       true,
       "error:El hook pre-commit rechazó el commit. | detail:lint: 2 problemas\nerror: espacio al final"},
      {"pre-commit in core.hooksPath",
       {{"pre-commit", refuse}},
       true,
       true,
       "error:El hook pre-commit rechazó el commit. | detail:lint: 2 problemas\nerror: espacio al final"},
      {"pre-commit refuses silently",
       {{"pre-commit", "exit 1\n"}},
       false,
       true,
       "error:El hook pre-commit rechazó el commit."},
      {"commit-msg refuses",
       {{"commit-msg", "echo 'falta el ticket' >&2\nexit 1\n"}},
       false,
       true,
       "error:El hook commit-msg rechazó el commit. | detail:falta el ticket"},
      {"commit-msg refuses after a passing pre-commit",
       {{"pre-commit", "exit 0\n"}, {"commit-msg", "echo no >&2\nexit 1\n"}},
       false,
       true,
       "error:El hook commit-msg rechazó el commit. | detail:no"},
      {"prepare-commit-msg refuses after a noisy pre-commit",
       {{"pre-commit", "echo 'pre-commit: todo en orden' >&2\nexit 0\n"},
        {"prepare-commit-msg", "echo 'sin plantilla' >&2\nexit 1\n"},
        {"commit-msg", "exit 0\n"}},
       false,
       true,
       "error:El hook prepare-commit-msg rechazó el commit. | detail:pre-commit: todo en orden\nsin plantilla"},
      {"prepare-commit-msg refuses silently",
       {{"prepare-commit-msg", "exit 3\n"}},
       false,
       true,
       "error:El hook prepare-commit-msg rechazó el commit."},
      {"commit-msg refuses after hooks that run Git themselves",
       {{"pre-commit", "git rev-parse HEAD >/dev/null\ngit status --porcelain >/dev/null\necho revisado >&2\n"},
        {"prepare-commit-msg", "git log -1 --format=%s >/dev/null\n"},
        {"commit-msg",
         "git rev-parse --verify -q refs/heads/no-existe >/dev/null\necho 'falta el ticket' >&2\n"
         "exit 1\n"}},
       true,
       true,
       "error:El hook commit-msg rechazó el commit. | detail:revisado\nfalta el ticket"},
      {"pre-commit refuses before a noisy commit-msg could run",
       {{"pre-commit", "echo 'lint: 1 problema' >&2\nexit 1\n"},
        {"prepare-commit-msg", "echo 'no debería correr' >&2\n"},
        {"commit-msg", "echo 'no debería correr' >&2\nexit 1\n"}},
       false,
       true,
       "error:El hook pre-commit rechazó el commit. | detail:lint: 1 problema"},
      {"a passing hook, nothing staged", {{"pre-commit", "exit 0\n"}}, false, false, "~nothing to commit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The shared folder lies outside the repository, so Git finds those hooks only through
    // core.hooksPath.
    const std::string hooks = c.hooks_path ? home + "/team-hooks" : repo + "/.git/hooks";
    fs::create_directories(hooks);
    if (c.hooks_path) git_out(repo, {"config", "core.hooksPath", hooks});
    for (const auto& [hook, body] : c.hooks) {
      write_file(hooks + "/" + hook, "#!/bin/sh\n" + body);
      // Git ignores a hook file that is not executable, and the commit would then go through.
      fs::permissions(hooks + "/" + hook, fs::perms::owner_all);
    }
    if (c.staged) {
      // The case's name serves as content, so the file differs from HEAD and there is something to
      // commit.
      write_file(repo + "/f.txt", std::string(c.name) + "\n");
      git_out(repo, {"add", "f.txt"});
    }
    const std::string answer = call("commit_changes", commit("rechazado"));
    // Git's own text is searched for its key words only, while a hook's refusal must match to the
    // last character.
    if (c.answer[0] == '~')
      EXPECT_NE(answer.find(c.answer.substr(1)), std::string::npos) << answer;
    else
      EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(head(repo), first);
    // The same hooks refuse the rewrite of the newest commit's message the same way.
    if (c.answer[0] != '~') {
      // The "~" case is left out because a rewrite needs nothing staged: with its passing hook it
      // would succeed and move HEAD away from first.
      EXPECT_EQ(call("edit_commit_message", {{"repoPath", repo}, {"commitHash", first}, {"message", "reescrito"}}),
                c.answer)
          << "edit_commit_message";
      EXPECT_EQ(head(repo), first);
    }
    // A hook left behind would run in the next case too and could refuse in place of the one under
    // test.
    for (const auto& [hook, body] : c.hooks) fs::remove(hooks + "/" + hook);
    // While core.hooksPath is set Git doesn't look in .git/hooks, where most later cases put their
    // scripts.
    if (c.hooks_path) git_out(repo, {"config", "--unset", "core.hooksPath"});
    // Unstages the refused change; the last case relies on an index equal to HEAD.
    git_out(repo, {"reset", "-q", "--hard"});
  }
}

// Git's own refusals, made before or after hooks that pass (and speak on standard error), are
// Git's: no hook is named, and Git's words are the answer.
TEST_F(Commits, GitsOwnRefusalsNeverNameAPassingHook) {
  const std::string hooks = repo + "/.git/hooks";
  fs::create_directories(hooks);
  // Both hooks pass but write to standard error, so output from a hook alone must not turn Git's
  // refusal into a hook's.
  for (const char* hook : {"pre-commit", "commit-msg"}) {
    write_file(hooks + "/" + hook, std::string("#!/bin/sh\necho '") + hook + ": todo en orden' >&2\nexit 0\n");
    fs::permissions(hooks + "/" + hook, fs::perms::owner_all);
  }
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* words;  // Git's own words in the answer
  };
  const Case cases[] = {
      {"nothing staged", [] {}, "nothing to commit"},
      {"only untracked files", [&] { write_file(repo + "/nuevo.txt", "n\n"); }, "nothing added to commit"},
      {"unstaged changes", [&] { write_file(repo + "/f.txt", "sin preparar\n"); }, "no changes added to commit"},
      {"unmerged files",
       [&] {
         // Both branches change the same line of f.txt, so the merge stops with it unmerged. These
         // steps make commits of their own.
         git_out(repo, {"checkout", "-q", "-b", "otra"});
         commit_files(repo, {{"f.txt", "otra\n"}}, "otra");
         git_out(repo, {"checkout", "-q", "main"});
         commit_files(repo, {{"f.txt", "main\n"}}, "main");
         git_status(repo, {"merge", "otra"});
       },
       "Committing is not possible because you have unmerged files."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    // Read after prepare, not compared with first, since the unmerged case has already moved HEAD.
    const std::string before = head(repo);
    // app.call keeps the error's kind, which is checked below along with its text.
    auto answer = app.call("commit_changes", commit("propio de Git"));
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().find(c.words), std::string::npos) << answer.error();
    // No answer may hold the word "hook" at all, which covers both installed scripts whatever
    // sentence might name them.
    EXPECT_EQ(answer.error().find("hook"), std::string::npos) << answer.error();
    EXPECT_EQ(answer.err().kind, ErrKind::Git);
    EXPECT_EQ(head(repo), before);
    // The exit status is dropped on purpose: merge --abort fails in the cases where no merge is
    // under way.
    git_status(repo, {"merge", "--abort"});
    git_out(repo, {"reset", "-q", "--hard"});
    // The reset leaves untracked files alone, so nuevo.txt has to be removed apart.
    git_out(repo, {"clean", "-fdq"});
  }
}

// A NUL byte in a message is refused as the user's input before Git runs: it could never reach
// Git's arguments whole.
TEST_F(Commits, ANulInAMessageIsRefusedBeforeGitRuns) {
  write_file(repo + "/f.txt", "2\n");
  git_out(repo, {"add", "f.txt"});
  // The explicit length carries the text past the NUL; built from the literal alone, the string
  // would end at "antes".
  const std::string nul("antes\0después", 15);
  // Everything but the message is valid, so the refusal can only come from the NUL.
  const std::pair<const char*, Json> calls[] = {
      {"commit_changes", commit(nul)},
      {"edit_commit_message", {{"repoPath", repo}, {"commitHash", first}, {"message", nul}}},
      {"create_stash", {{"repoPath", repo}, {"message", nul}}},
  };
  for (const auto& [name, args] : calls) {
    SCOPED_TRACE(name);
    auto answer = app.call(name, args);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "El texto indicado contiene un byte NUL no válido.");
    EXPECT_EQ(answer.err().kind, ErrKind::Validation);
  }
  EXPECT_EQ(head(repo), first);
  // The staged change is still in place and no stash exists, so none of the three commands had an
  // effect.
  EXPECT_EQ(staged(repo), "M\tf.txt\n");
  EXPECT_EQ(git_out(repo, {"stash", "list"}), "");
}

TEST_F(Commits, NothingStagedAnswersGitsOwnText) {
  std::string answer = call("commit_changes", commit("vacío"));
  // This message passes the application's checks, so the refusal is Git's; its words are searched
  // for anywhere in the answer.
  EXPECT_NE(answer.find("nothing to commit"), std::string::npos) << answer;
  EXPECT_EQ(head(repo), first);
}

TEST_F(Commits, EditingTheMessageOfHeadByAnAbbreviatedHashKeepsStagedChangesOut) {
  std::string second = commit_files(repo, {{"f.txt", "2\n"}}, "segundo");
  write_file(repo + "/f.txt", "3 staged\n");
  git_out(repo, {"add", "f.txt"});
  // Seven digits of the hash are enough to name HEAD. The outer blanks go, while the blank line
  // and the "#" inside the message stay.
  std::string answer = call("edit_commit_message", {{"repoPath", repo},
                                                    {"commitHash", second.substr(0, 7)},
                                                    {"message", "  Segundo\n\nCuerpo # no es comentario\n"}});
  EXPECT_EQ(answer.substr(0, 10), "ok:\"[main ") << answer;
  // %B ends the message with one newline and git log adds another, hence the two at the end.
  EXPECT_EQ(git_out(repo, {"log", "-1", "--format=%B"}), "Segundo\n\nCuerpo # no es comentario\n\n");
  // The rewritten commit keeps the content it had; "3 staged" stays in the index only, as the next
  // check shows.
  EXPECT_EQ(git_out(repo, {"show", "HEAD:f.txt"}), "2\n");
  EXPECT_EQ(staged(repo), "M\tf.txt\n");
  // The parent is still first, so the new commit took the place of second instead of following it.
  EXPECT_EQ(git_out(repo, {"rev-parse", "HEAD~1"}), first + "\n");
}

TEST_F(Commits, EditingRefusesAnythingButHead) {
  std::string second = commit_files(repo, {{"f.txt", "2\n"}}, "segundo");
  // One character over the limit; the last call of this test sends exactly 65536 and is accepted.
  // A new commit's message stops at 500, so the two commands have separate limits.
  std::string message65537(65537, 'x');
  struct Case {
    std::string hash, message;
    const char* answer;
  };
  // first is a real commit but not the newest, so it gets its own answer. "HEAD" would mean
  // something to Git, yet it is refused like "zzzzzzz": a reference must be a hexadecimal hash.
  const Case cases[] = {
      {first, "nuevo", "error:Solo puedes editar el mensaje del commit más reciente de la rama actual."},
      {"HEAD", "nuevo", "error:La referencia del commit no es válida."},
      {"zzzzzzz", "nuevo", "error:La referencia del commit no es válida."},
      {second, " \n ", "error:Escribe un mensaje para el commit."},
      {second, message65537, "error:El mensaje del commit no puede superar 65.536 caracteres."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(call("edit_commit_message", {{"repoPath", repo}, {"commitHash", c.hash}, {"message", c.message}}),
              c.answer);
  // Checked before the accepted call below, which replaces second.
  EXPECT_EQ(head(repo), second);
  EXPECT_EQ(
      call("edit_commit_message", {{"repoPath", repo}, {"commitHash", second}, {"message", std::string(65536, 'y')}})
          .substr(0, 9),
      "ok:\"[main");
}

// Whatever the user's cleanup settings, the message typed in the box (or in the message
// editor of the newest commit) is stored as typed: lines starting with "#" or with the
// chosen comment character stay.
TEST_F(Commits, MessagesAreStoredAsTypedWhateverTheCleanupSettings) {
  const struct {
    const char* name;
    const char* settings;
  } users[] = {
      {"cleanup strip", "[commit]\n\tcleanup = strip\n"},
      {"cleanup strip, comments with ;", "[commit]\n\tcleanup = strip\n[core]\n\tcommentChar = \";\"\n"},
      {"cleanup scissors", "[commit]\n\tcleanup = scissors\n"},
  };
  // Holds a line for each setting to damage: strip drops lines that start with the comment
  // character, "#" or ";", and scissors cuts the message at the ">8" line, which would lose "fin".
  const std::string typed =
      "#42: arreglo del login\n\n; Detalle\n# ------------------------ >8 ------------------------\nfin";
  // Gives f.txt new content on each turn, so that there is always a change to commit.
  int round = 0;
  for (const auto& user : users) {
    SCOPED_TRACE(user.name);
    // The file is written anew for each user. In Git's configuration the last value of a key wins,
    // so the user's settings come after the include.
    write_file(home + "/hostile.gitconfig",
               "[include]\n\tpath = " + gittest::hostile_git_settings_path() + "\n" + user.settings);
    write_file(repo + "/f.txt", "vuelta " + std::to_string(++round) + "\n");
    git_out(repo, {"add", "f.txt"});
    std::string answer = call("commit_changes", commit(typed));
    ASSERT_EQ(answer.substr(0, 4), "ok:\"") << answer;
    EXPECT_EQ(git_out(repo, {"log", "-1", "--format=%B"}), typed + "\n\n");

    // Starts with "#" and has a line starting with ";", so the rewrite meets the same cleanup
    // rules as the commit.
    const std::string edited = "#7 " + std::string(user.name) + "\n\n; cuerpo";
    // HEAD is read again on each turn because every commit and rewrite gives it a new hash.
    answer = call("edit_commit_message", {{"repoPath", repo}, {"commitHash", head(repo)}, {"message", edited}});
    ASSERT_EQ(answer.substr(0, 4), "ok:\"") << answer;
    EXPECT_EQ(git_out(repo, {"log", "-1", "--format=%B"}), edited + "\n\n");
  }
}

// The trace that tells which hook refused a commit is a file of the application's own: a commit
// whose application was killed while its hook ran leaves it in the data folder's trace folder,
// never in the user's temporary folder, and the next start removes it.
TEST_F(Commits, AKilledCommitLeavesItsHookTraceOnlyInTheDataFolderUntilTheNextStart) {
  // The commit has to run in a process of its own, since the test kills the application halfway.
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const std::string data_dir = dir / "data/com.mosslantern.app";
  const std::string temporary = dir / "tmp";
  fs::create_directories(temporary);
  // Both variables must be set before the application starts, because a process gets its
  // environment at its start.
  env.set("XDG_DATA_HOME", dir / "data");
  env.set("TMPDIR", temporary);
  mergetest::HeldHook hook(repo + "/.git/hooks", "pre-commit", dir / "marks");
  hook.arm();
  write_file(repo + "/f.txt", "2\n");
  git_out(repo, {"add", "f.txt"});
  const pid_t runner = gittest::start_invoke_group("commit_changes", commit("interrumpido").dump());
  ASSERT_GT(runner, 0);
  // The kill has to wait until the hook runs: only then is the commit under way with its trace in
  // use.
  ASSERT_TRUE(hook.wait_started());
  ASSERT_TRUE(mergetest::kill_application(runner, hook, false));
  // The error_code form makes a missing folder count as empty instead of throwing.
  const auto entries = [](const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename());
    return names;
  };
  EXPECT_EQ(entries(temporary), std::vector<std::string>{});
  const std::string traces = hook_trace_folder(data_dir);
  EXPECT_EQ(entries(traces).size(), 1u);
  // The trace folder is open to its owner only; the mask compares just the permission bits for
  // owner, group and others.
  EXPECT_EQ(fs::status(traces).permissions() & fs::perms::all, fs::perms::owner_all);
  // A trace of a process still running (this one's) stays; the killed one's goes.
  const HookTrace running;
  // Called directly, in place of a new start of the application, while this process holds a trace
  // of its own.
  remove_leftover_hook_traces(data_dir);
  // Stops the test when the count is wrong, because front() on an empty list below would be
  // undefined.
  ASSERT_EQ(entries(traces).size(), 1u);
  // Shows which trace survived: the one file left is the one this process hands to Git.
  EXPECT_EQ(running.environment(), (EnvPairs{{"GIT_TRACE2_EVENT", traces + "/" + entries(traces).front()}}));
}

}  // namespace
}  // namespace tw::git
