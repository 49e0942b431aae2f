// The gate a command's row declares, held against every served row: each command whose row
// says it writes a repository is called with arguments that would make it do its work, first
// beside each kind of lock file a dead Git may leave where those writes take one, then beside a
// Git still at work, held in one of its hooks; each time it must refuse (kind Locked, naming the
// lock or saying that Git works) with nothing changed: references, the index, the work tree and
// Git's state files are compared byte for byte before and after. The rows come from the served
// table, so a command added later is held to its row without anyone writing a test for it; its
// arguments are the one thing it needs here, and a writing row without them fails the test. A
// check that settles what it finds is held to changing nothing while its gate is shut. What a
// row does not declare, its body cannot write: the Git runner holds every run to the row of the
// command it serves (git/served_command.h), and the last tests here plant a row narrower than
// its body and a writing row that declares nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <functional>
#include <map>
#include <set>
#include <thread>

#include "../git/merge_operations/killed_run_support.h"
#include "../git/working_tree/working_tree_support.h"
#include "../support/caught_breaches.h"
#include "../support/run_definition.h"
#include "../support/tree_snapshot.h"
#include "app/dispatcher.h"
#include "app/repository_roots.h"
#include "background/keyed_turn.h"
#include "git/runner.h"
#include "platform/lock_holders.h"
#include "platform/process_marks.h"

extern char** environ;

namespace tw {
namespace {

using namespace gittest;

// Where a row's command runs in the fixture.
enum class At : std::uint8_t {
  Anywhere,  // the repository argument names the main worktree or, run again, the linked one
  Linked,    // the command names the linked worktree itself (by its path)
};

struct Fixture {
  std::string repo, linked, remote, head, parent, other, scratch;
};

// What each writing command is called with: arguments that would make it do its work in the
// worktree at `folder` of the fixture.
struct RowData {
  At at = At::Anywhere;
  std::function<Json(const Fixture&, const std::string& folder)> args;
};

Json with_repo(const std::string& folder, Json rest) {
  rest["repoPath"] = folder;
  return rest;
}

RowData on(std::function<Json(const Fixture&)> rest) {
  return {At::Anywhere, [rest](const Fixture& f, const std::string& folder) { return with_repo(folder, rest(f)); }};
}

RowData plain(Json rest = Json::object()) {
  return {At::Anywhere, [rest](const Fixture&, const std::string& folder) { return with_repo(folder, rest); }};
}

const char* const kPatch = "diff --git a/a.txt b/a.txt\n--- a/a.txt\n+++ b/a.txt\n@@ -1 +1 @@\n-one\n+one, edited\n";

const std::map<std::string, RowData>& row_data() {
  static const std::map<std::string, RowData> data = {
      {"stage_file", plain({{"filePath", "a.txt"}, {"oldPath", nullptr}, {"markersConfirmed", false}})},
      {"unstage_file", plain({{"filePath", "staged.txt"}, {"oldPath", nullptr}})},
      {"unstage_all_files", plain()},
      {"discard_file", plain({{"filePath", "a.txt"}, {"oldPath", nullptr}, {"kind", "modified"}})},
      {"apply_file_hunk", plain({{"filePath", "a.txt"}, {"oldPath", nullptr}, {"patch", kPatch}, {"reverse", false}})},
      {"discard_file_hunk", plain({{"filePath", "a.txt"}, {"oldPath", nullptr}, {"patch", kPatch}})},
      {"change_repository_folder", plain({{"folderPath", "dir"}, {"action", "stash"}})},
      {"resolve_conflict", plain({{"filePath", "a.txt"}, {"side", "ours"}})},
      {"write_conflict_result", plain({{"filePath", "a.txt"}, {"content", "resolved\n"}})},
      {"commit_changes",
       plain({{"message", "a commit"}, {"identityName", "Ana"}, {"identityEmail", "ana@example.com"}})},
      {"edit_commit_message", on([](const Fixture& f) {
         return Json{{"commitHash", f.head}, {"message", "edited"}};
       })},
      {"create_stash", plain({{"message", "put away"}})},
      {"apply_stash", plain({{"reference", "stash@{0}"}, {"restoreIndex", false}})},
      {"pop_stash", plain({{"reference", "stash@{0}"}, {"restoreIndex", false}})},
      {"drop_stash", plain({{"reference", "stash@{0}"}})},
      {"revert_commit", on([](const Fixture& f) {
         return Json{{"commitHash", f.head}, {"mainline", nullptr}};
       })},
      {"cherry_pick_commit", on([](const Fixture& f) {
         return Json{{"commitHash", f.other}};
       })},
      {"continue_cherry_pick", plain()},
      {"abort_cherry_pick", plain()},
      {"reset_to_commit", on([](const Fixture& f) {
         return Json{{"commitHash", f.parent}, {"mode", "mixed"}};
       })},
      {"create_branch", plain({{"name", "nueva"}, {"startPoint", nullptr}})},
      {"rename_branch", plain({{"currentName", "otra"}, {"newName", "renombrada"}})},
      {"checkout_branch", plain({{"name", "otra"}})},
      {"checkout_remote_branch", plain({{"remoteBranch", "origin/solo-remota"}})},
      {"delete_branch", plain({{"name", "otra"}})},
      {"set_branch_upstream", plain({{"branchName", "otra"}, {"upstream", "origin/main"}})},
      {"delete_remote_branch", plain({{"remoteName", "origin"}, {"branchName", "solo-remota"}})},
      {"create_tag", on([](const Fixture& f) {
         return Json{{"name", "v2"}, {"message", ""}, {"targetCommitHash", f.head}, {"annotated", false}};
       })},
      {"delete_tag", plain({{"name", "v1"}})},
      {"add_remote", on([](const Fixture& f) {
         return Json{{"name", "otro"}, {"url", f.remote}, {"pushUrl", nullptr}};
       })},
      {"update_remote",
       plain({{"oldName", "origin"}, {"newName", "origen"}, {"fetchUrl", nullptr}, {"pushUrl", nullptr}})},
      {"delete_remote", plain({{"name", "origin"}})},
      {"fetch_repository", plain()},
      {"pull_repository", plain()},
      {"push_repository", plain()},
      {"publish_branch", plain({{"remoteName", "origin"}, {"branchName", "otra"}, {"upstream", nullptr}})},
      {"create_worktree", on([](const Fixture& f) {
         return Json{
             {"path", f.scratch + "/nuevo"}, {"branch", "rama-nueva"}, {"startPoint", nullptr}, {"createBranch", true}};
       })},
      {"create_detached_worktree", on([](const Fixture& f) {
         return Json{{"path", f.scratch + "/suelto"}, {"commitHash", f.head}};
       })},
      {"switch_worktree_branch",
       {At::Linked,
        [](const Fixture& f, const std::string&) {
          return Json{{"repoPath", f.repo}, {"path", f.linked}, {"branch", "otra"}};
        }}},
      {"remove_worktree",
       {At::Linked,
        [](const Fixture& f, const std::string&) {
          return Json{{"repoPath", f.repo}, {"path", f.linked}};
        }}},
      {"merge_branches", plain({{"sourceBranch", "otra"}, {"targetBranch", "main"}, {"strategy", "no-ff"}})},
      {"fast_forward_branch", plain({{"sourceBranch", "main"}, {"targetBranch", "atras"}})},
      {"merge_branch", plain({{"sourceBranch", "otra"}})},
      {"continue_merge", plain({{"operationId", nullptr}})},
      {"abort_merge", plain({{"operationId", nullptr}})},
      {"cleanup_merge_operation", plain({{"operationId", "merge-1-1-0"}})},
      {"rebase_branches", plain({{"sourceBranch", "otra"}, {"baseBranch", "main"}})},
      {"interactive_rebase", plain({{"sourceBranch", "otra"}, {"baseBranch", "main"}, {"plan", Json::array()}})},
      {"continue_rebase", plain({{"operationId", nullptr}})},
      {"skip_rebase", plain({{"operationId", nullptr}})},
      {"abort_rebase", plain({{"operationId", nullptr}})},
      {"cleanup_rebase_operation", plain({{"operationId", "rebase-1-1-0"}})},
      {"force_push_rebase", plain()},
      // The checks that settle what they find, held here to writing nothing while the gate is shut.
      {"get_pending_merge", plain()},
      {"get_pending_rebase", plain()},
      {"inspect_repository",
       {At::Anywhere,
        [](const Fixture&, const std::string& folder) {
          return Json{{"path", folder}};
        }}},
  };
  return data;
}

// The lock files each kind of write takes, relative to the git folder: a worktree's own (the
// index, HEAD, the "*_HEAD" files) or the one all worktrees share.
const std::vector<std::string> kShared = {"packed-refs.lock",     "config.lock",
                                          "refs/heads/main.lock", "refs/heads/otra.lock",
                                          "refs/tags/v1.lock",    "refs/remotes/origin/main.lock",
                                          "refs/stash.lock",      "logs/refs/stash.lock"};

std::vector<std::string> lock_kinds(Writes writes) {
  switch (writes) {
    case Writes::Index:
      return {"index.lock"};
    case Writes::Stash:
      return {"refs/stash.lock", "logs/refs/stash.lock", "packed-refs.lock"};
    case Writes::Refs:
      return {"HEAD.lock",
              "packed-refs.lock",
              "config.lock",
              "refs/heads/main.lock",
              "refs/heads/otra.lock",
              "refs/tags/v1.lock",
              "refs/remotes/origin/main.lock",
              "refs/stash.lock"};
    case Writes::WorkTree: {
      std::vector<std::string> all = {"index.lock",
                                      "HEAD.lock",
                                      "ORIG_HEAD.lock",
                                      "MERGE_HEAD.lock",
                                      "MERGE_MSG.lock",
                                      "CHERRY_PICK_HEAD.lock",
                                      "REVERT_HEAD.lock",
                                      "REBASE_HEAD.lock",
                                      "AUTO_MERGE.lock",
                                      "sequencer/todo.lock",
                                      "rebase-merge/done.lock"};
      all.insert(all.end(), kShared.begin(), kShared.end());
      return all;
    }
    case Writes::Nothing:
    case Writes::Removal:
      break;
  }
  return {};
}

bool shared_kind(const std::string& lock) { return std::find(kShared.begin(), kShared.end(), lock) != kShared.end(); }

class WriteGateTable : public wttest::WorkingTreeTest {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    env.set("XDG_DATA_HOME", dir / "data");
    f.repo = dir / "repo";
    f.linked = dir / "linked";
    f.remote = dir / "remote.git";
    f.scratch = dir / "scratch";
    fs::create_directories(f.scratch);
    init_with_identity(f.repo);
    f.parent = commit_files(f.repo, {{"a.txt", "one\n"}, {"dir/d.txt", "d\n"}}, "first");
    git_out(f.repo, {"branch", "atras"});
    f.head = commit_files(f.repo, {{"b.txt", "b\n"}}, "second");
    git_out(f.repo, {"tag", "v1"});
    git_out(f.repo, {"checkout", "-q", "-b", "otra", f.parent});
    f.other = commit_files(f.repo, {{"c.txt", "c\n"}}, "on otra");
    git_out(f.repo, {"checkout", "-q", "main"});
    git_out(f.repo, {"init", "-q", "--bare", f.remote});
    git_out(f.repo, {"remote", "add", "origin", f.remote});
    git_out(f.repo, {"push", "-q", "origin", "main", "otra:solo-remota"});
    git_out(f.repo, {"fetch", "-q", "origin"});
    git_out(f.repo, {"branch", "-q", "--set-upstream-to", "origin/main", "main"});
    git_out(f.repo, {"worktree", "add", "-q", "-b", "enlazada", f.linked, f.parent});
    git_out(f.repo, {"config", "core.hooksPath", hooks});
    for (const std::string& folder : {f.repo, f.linked}) {
      write_file(folder + "/dir/d.txt", "d, edited\n");
      git_out(folder, {"stash", "push", "-q", "-m", "kept", "--", "dir"});
      write_file(folder + "/staged.txt", "staged\n");
      git_out(folder, {"add", "staged.txt"});
      write_file(folder + "/a.txt", "one, edited\n");
      write_file(folder + "/untracked.txt", "mine\n");
    }
  }

  // The git folder where `lock` goes for a command run in `folder`.
  std::string lock_path(const std::string& folder, const std::string& lock) const {
    if (folder == f.repo || shared_kind(lock)) return f.repo + "/.git/" + lock;
    return f.repo + "/.git/worktrees/linked/" + lock;
  }

  // What the fixture holds: both worktrees (with the git folder) and the remote.
  std::map<std::string, std::string> everything() const {
    auto all = testsupport::tree_snapshot(f.repo);
    for (const std::string& other : {f.linked, f.remote, f.scratch}) all.merge(testsupport::tree_snapshot(other));
    return all;
  }

  // Calls the command and holds the refusal to the gate's: kind Locked, with `said` in it,
  // and nothing changed.
  void expect_refused(const CommandDef& def, const Json& args, const std::string& said) {
    const auto before = everything();
    auto answer = app.call(std::string(def.name), args);
    ASSERT_FALSE(answer) << answer.value().dump();
    EXPECT_EQ(answer.error_kind(), ErrKind::Locked) << answer.error();
    EXPECT_NE(answer.error().find(said), std::string::npos) << answer.error();
    const auto after = everything();
    EXPECT_TRUE(before == after) << "the refusal changed the repository";
    if (before != after)
      for (const auto& [path, held] : after)
        if (!before.count(path) || before.at(path) != held) ADD_FAILURE() << "changed: " << path;
  }

  // A writing command refuses (expect_refused); a check that settles what it finds answers, and
  // writes nothing either.
  void expect_held(const CommandDef& def, const Json& args, const std::string& said) {
    if (def.gate.opens == GateOpens::BeforeBody) return expect_refused(def, args, said);
    const auto before = everything();
    auto answer = app.call(std::string(def.name), args);
    EXPECT_TRUE(answer) << answer.error();
    EXPECT_TRUE(before == everything()) << "the check changed the repository";
  }

  // The folders a row's command runs in: each worktree, or the one it names.
  std::vector<std::string> folders_of(const RowData& data) const {
    if (data.at == At::Linked) return {f.linked};
    return {f.repo, f.linked};
  }

  // Git as a user's terminal runs it in `folder`, held in its post-commit hook until let go.
  pid_t start_held_commit(const std::string& folder) {
    return start_git(folder, {"commit", "-q", "--allow-empty", "-m", "held"}, {});
  }

  // Git run with `args` in `folder`, its environment this process's with `extra` added.
  static pid_t start_git(const std::string& folder, const std::vector<std::string>& args,
                         const std::vector<std::string>& extra) {
    std::vector<std::string> words = {platform::find_git_executable()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> entries(extra);
    std::vector<char*> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
  }

  std::string hooks = dir / "hooks";
  Fixture f;
};

TEST_F(WriteGateTable, EveryWritingRowHasItsArguments) {
  for (const CommandDef& def : command_table()) {
    if (def.gate.writes == Writes::Nothing) continue;
    const std::string name(def.name);
    const bool takes_repository = std::any_of(def.args.begin(), def.args.end(), [](const ArgSpec& spec) {
      return spec.type == ArgType::Repo || spec.type == ArgType::GoneRepo;
    });
    EXPECT_TRUE(row_data().count(name)) << name << " writes, and this table gives no arguments for it";
    EXPECT_TRUE(takes_repository) << name << " declares writes without a repository argument";
  }
  for (const auto& [name, data] : row_data()) {
    const CommandDef* def = select_command(name);
    EXPECT_TRUE(def != nullptr && def->gate.writes != Writes::Nothing) << name << " is no writing row";
  }
}

TEST_F(WriteGateTable, EveryLockKindAWriteTakesRefusesItWithNothingChanged) {
  for (const CommandDef& def : command_table()) {
    if (def.gate.writes == Writes::Nothing) continue;
    const auto data = row_data().find(std::string(def.name));
    ASSERT_NE(data, row_data().end()) << def.name;
    for (const std::string& folder : folders_of(data->second)) {
      for (const std::string& lock : lock_kinds(def.gate.writes)) {
        // A worktree's own files are held to the main worktree; what all share, to both.
        if (folder == f.linked && data->second.at == At::Anywhere && !shared_kind(lock)) continue;
        SCOPED_TRACE(std::string(def.name) + " in " + folder + " beside " + lock);
        const std::string path = lock_path(folder, lock);
        write_file(path, "");
        expect_held(def, data->second.args(f, folder), path.substr(path.find(".git/")));
        fs::remove(path);
        std::error_code ignored;
        fs::remove(fs::path(path).parent_path(), ignored);  // a state folder made for the lock, when empty
      }
    }
  }
}

TEST_F(WriteGateTable, AGitAtWorkBesideRefusesEveryWritingRowWithNothingChanged) {
  for (const std::string& folder : {f.repo, f.linked}) {
    SCOPED_TRACE(folder);
    mergetest::HeldHook hook(hooks, "post-commit", dir / ("marks-" + fs::path(folder).filename().string()));
    hook.arm();
    const pid_t held = start_held_commit(folder);
    ASSERT_GT(held, 0);
    ASSERT_TRUE(hook.wait_started());
    for (const CommandDef& def : command_table()) {
      if (def.gate.writes == Writes::Nothing) continue;
      const RowData& data = row_data().at(std::string(def.name));
      const std::vector<std::string> folders = folders_of(data);
      if (std::find(folders.begin(), folders.end(), folder) == folders.end()) continue;
      SCOPED_TRACE(def.name);
      // The process waited on is named, in the contracted "al" of Spanish.
      expect_held(def, data.args(f, folder),
                  "Git todavía está trabajando en este repositorio. Espera a que termine y vuelve a intentarlo. "
                  "Se espera al proceso ");
    }
    hook.let_go();
    int status = 0;
    ASSERT_EQ(::waitpid(held, &status, 0), held);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

// Only this process's own Git runs are passed over, by the mark in their environment: a Git a
// killed process of the application left (its mark names that process) and one from a terminal
// (no mark) refuse a write, and so does a terminal's Git whose command line is the very one a
// run of ours has, which the look over command lines must not pass over with ours.
TEST_F(WriteGateTable, OnlyThisProcesssOwnGitRunsArePassedOver) {
  struct Case {
    const char* name;
    bool ours;                         // a Git this process runs, held in its post-commit hook
    std::optional<std::string> other;  // another Git held beside it, with this mark ("" none)
    bool refused;
  };
  const std::string gone_instance = "TARNWICK_RUN_OWNER=" + std::to_string(::getpid()) + "." +
                                    std::to_string(platform::current_process().start_ticks + 1);
  const std::vector<Case> cases = {
      {"a Git from a terminal", false, "", true},
      {"a Git a killed process of the application left", false, gone_instance, true},
      {"a Git this process runs", true, std::nullopt, false},
      {"a Git this process runs, and a terminal's with the same command line", true, "", true},
  };
  const std::string other_hooks = dir / "other-hooks";
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++round;
    const std::string marks = dir / ("who-" + std::to_string(round));
    mergetest::HeldHook own_hook(hooks, "post-commit", marks + "-ours");
    mergetest::HeldHook other_hook(other_hooks, "post-commit", marks + "-other");
    const std::vector<std::string> commit = {"commit", "-q", "--allow-empty", "-m", "held " + std::to_string(round)};
    std::vector<std::string> command = commit;
    std::optional<std::thread> ours;
    pid_t other = -1;
    // Both Gits are let go and waited for however the case ends.
    struct Ending {
      std::function<void()> run;
      ~Ending() { run(); }
    } ending{[&] {
      own_hook.let_go();
      other_hook.let_go();
      if (ours) ours->join();
      int status = 0;
      if (other > 0) {
        EXPECT_TRUE(::waitpid(other, &status, 0) == other && WIFEXITED(status) && WEXITSTATUS(status) == 0);
      }
    }};
    if (c.ours) {
      own_hook.arm();
      ours.emplace([&] { (void)git::run_git(git::system_git(), f.repo, commit); });
      ASSERT_TRUE(own_hook.wait_started());
      // The command line exactly as the runner gave it (with its settings).
      for (const auto& args : platform::own_marked_arguments())
        if (std::find(args.begin(), args.end(), "--allow-empty") != args.end()) command = args;
      ASSERT_NE(command, commit);
    }
    if (c.other) {
      other_hook.arm();
      std::vector<std::string> env = {"GIT_CONFIG_COUNT=1", "GIT_CONFIG_KEY_0=core.hooksPath",
                                      "GIT_CONFIG_VALUE_0=" + other_hooks};
      if (!c.other->empty()) env.push_back(*c.other);
      other = start_git(f.repo, command, env);
      ASSERT_GT(other, 0);
      ASSERT_TRUE(other_hook.wait_started());
    }
    const CommandDef& def = *select_command("create_branch");
    const Json args = {{"repoPath", f.repo}, {"name", "quien-" + std::to_string(round)}, {"startPoint", nullptr}};
    if (c.refused) {
      expect_refused(def, args, "Git todavía está trabajando en este repositorio.");
    } else {
      auto made = app.call("create_branch", args);
      EXPECT_TRUE(made) << made.error();
    }
  }
}

// A check that settles what it finds takes the repository's write turn only when nobody holds
// it: it may hold a coordinator's lock that a writer holding the turn waits for. While another
// command holds the turn its gate stays shut: it settles nothing, answers what it read and says
// why; once the turn is free the rebase goes on.
TEST_F(WriteGateTable, ASettlingCheckBesideAHeldWriteTurnSaysWhyAndSettlesNothing) {
  const std::string repo = dir / "settling";
  init_with_identity(repo);
  commit_files(repo, {{"a.txt", "one\n"}}, "first");
  git_out(repo, {"switch", "-q", "-c", "tema"});
  commit_files(repo, {{"a.txt", "tema\n"}}, "tema changes a");
  git_out(repo, {"switch", "-q", "main"});
  commit_files(repo, {{"a.txt", "main\n"}}, "main changes a");
  git_out(repo, {"switch", "-q", "tema"});
  auto started = app.call("rebase_branches", {{"repoPath", repo}, {"sourceBranch", "tema"}, {"baseBranch", "main"}});
  ASSERT_TRUE(started) << started.error();
  ASSERT_EQ(started.value()["status"], "conflicted") << started.value().dump();
  write_file(repo + "/a.txt", "both\n");
  git_out(repo, {"add", "a.txt"});
  const std::string told = "Tarnwick está escribiendo en este repositorio; se revisará de nuevo cuando termine.";
  const auto root = resolve_repository_argument(repo, git::system_git());
  ASSERT_TRUE(root) << root.error();
  {
    // Held here, as a writing command of the repository holds it while the check runs.
    KeyedTurn writer(root.value());
    const auto before = testsupport::tree_snapshot(repo);
    auto held = app.call("get_pending_rebase", {{"repoPath", repo}});
    ASSERT_TRUE(held) << held.error();
    EXPECT_EQ(held.value()["status"], "ready-to-continue") << held.value().dump();
    EXPECT_EQ(held.value()["failureDetail"], told) << held.value().dump();
    EXPECT_TRUE(before == testsupport::tree_snapshot(repo)) << "the check changed the repository";
  }
  // The turn let go, the rebase goes on.
  auto continued = app.call("continue_rebase", {{"repoPath", repo}, {"operationId", nullptr}});
  ASSERT_TRUE(continued) << continued.error();
  EXPECT_EQ(continued.value()["status"], "completed") << continued.value().dump();
}

// A row that states less than its body writes is a row anyone could write: a narrowed copy of
// two served rows, and a new row that takes its repository as a plain string and declares that
// it writes nothing. Beside a lock the narrowed gate does not look for, each body reaches Git,
// and the runner stops the run that would write more than the row says, before it starts: the
// repository is left as it was, and the breach names the command and Git's arguments.
Result<Json> commits_in_its_folder(const CommandContext& ctx) {
  auto made = git::run_git(git::system_git(), ctx.args.str("folder"), {"commit", "-q", "--allow-empty", "-m", "x"});
  if (!made) return made.err();
  return Json(nullptr);
}

TEST_F(WriteGateTable, ABodyThatWritesMoreThanItsRowDeclaresIsStoppedAndNamed) {
  CommandDef reset = *select_command("reset_to_commit");
  reset.gate = Writes::Index;
  CommandDef commit = *select_command("commit_changes");
  commit.gate = Writes::Index;
  const CommandDef planted{"planted_writer",       Mode::Sync,     {}, {{"folder", ArgType::String}},
                           &commits_in_its_folder, Writes::Nothing};
  struct Case {
    const CommandDef& def;
    Json args;
    std::string git;
  };
  const Case cases[] = {
      {reset, {{"repoPath", f.repo}, {"commitHash", f.parent}, {"mode", "mixed"}}, "`git reset"},
      {commit,
       {{"repoPath", f.repo}, {"message", "m"}, {"identityName", "Ana"}, {"identityEmail", "ana@example.com"}},
       "`git commit"},
      {planted, {{"folder", f.repo}}, "`git commit"},
  };
  write_file(f.repo + "/.git/refs/heads/main.lock", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.def.name);
    testsupport::CaughtBreaches breaches;
    const auto before = everything();
    auto answer = testing::run_definition(app, c.def, c.args);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(before == everything()) << "the command wrote past its row";
    const std::vector<std::string> caught = breaches.caught();
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_NE(caught[0].find("`" + std::string(c.def.name) + "`"), std::string::npos) << caught[0];
    EXPECT_NE(caught[0].find(c.git), std::string::npos) << caught[0];
  }
}

}  // namespace
}  // namespace tw
