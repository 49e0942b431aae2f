// Every state a crash leaves that the window shows offers a way out that ends the operation and
// takes no byte of the user's. Each state is reached as the crash tests reach it: the application
// and Git killed while a command runs, held in one of Git's hooks or part way through the removal
// of a rebase's state folder; then the user changes, without staging it, a file the staged result
// changed. The ways out are those the window offers for what the pending checks and the status
// answer. For each of them the state is made afresh and the way out taken: it ends the operation
// keeping the user's change, or moves on (a next step), or refuses with nothing changed; and one
// of them ends it.
#include <gtest/gtest.h>

#include <functional>

#include "../../support/tree_snapshot.h"
#include "../merge_operations/killed_run_support.h"
#include "../merge_operations/merge_test_support.h"
#include "../rebase_operations/killed_rebase_support.h"

namespace tw::mergetest {
namespace {

// A command killed with its Git: held in `hook` (at its `hold_at`-th run), or, with no hook, just
// before the `deletion`-th deletion of the rebase's state folder.
struct Crash {
  const char* name;
  const char* checked_out;
  const char* command;
  std::function<Json(const std::string& repo)> args;
  const char* hook;
  int deletion = 0;
};

struct WayOut {
  std::string command;
  Json args;
  std::string said() const { return command + " " + args.dump(); }
};

class WaysOutTest : public MergeTest {
 protected:
  // A repository of its own for one run, its hooks in a folder of its own.
  std::string fresh_repository() {
    const std::string folder = dir / ("run-" + std::to_string(++runs));
    init_with_identity(folder);
    git_out(folder, {"config", "core.hooksPath", folder + "-hooks"});
    commit_files(folder, {{"a.txt", "one\ntwo\nthree\n"}, {"base.txt", "base\n"}}, "first");
    git_out(folder, {"branch", "topic"});
    git_out(folder, {"branch", "side"});
    commit_files(folder, {{"r.txt", "to revert\n"}}, "the change to revert");
    commit_files(folder, {{"m.txt", "m\n"}}, "main moves");
    git_out(folder, {"checkout", "-q", "topic"});
    commit_files(folder, {{"t.txt", "t\n"}, {"a.txt", "one\ntwo, on topic\nthree\n"}}, "topic changes");
    commit_files(folder, {{"u.txt", "u\n"}}, "topic goes on");
    git_out(folder, {"checkout", "-q", "side"});
    commit_files(folder, {{"p.txt", "picked\n"}, {"base.txt", "base, picked\n"}}, "the picked change");
    git_out(folder, {"checkout", "-q", "main"});
    return folder;
  }

  // The state the crash leaves, then the user's change; the path and bytes of that change.
  std::optional<std::pair<std::string, std::string>> crash_into(const Crash& crash, const std::string& folder) {
    git_out(folder, {"checkout", "-q", crash.checked_out});
    const std::string args = crash.args(folder).dump();
    if (crash.deletion > 0) {
      EXPECT_TRUE(rebasetest::killed_at_deletion(
          crash.command, args, rebasetest::DeletionKill{"rebase-merge", crash.deletion, folder + "-killed", ""}))
          << "Git was never stopped";
    } else {
      rebasetest::CountedHook hook(folder + "-hooks", crash.hook, folder + "-marks");
      EXPECT_TRUE(rebasetest::kill_runner_and_git_in(hook, 1, crash.command, args));
    }
    // The user changes a file the staged result changed, without staging it.
    const std::string staged = git_out(folder, {"diff", "--cached", "--name-only", "--no-renames", "HEAD", "--"});
    if (staged.empty() || git_out(folder, {"ls-files", "--unmerged"}) != "") return std::nullopt;
    const std::string path = staged.substr(0, staged.find('\n'));
    const std::string bytes = "written by the user after the crash\n";
    write_file(folder + "/" + path, bytes);
    return std::make_pair(path, bytes);
  }

  Json ok_of(const std::string& command, const Json& args) {
    auto answer = app.call(command, args);
    EXPECT_TRUE(answer) << command << ": " << answer.error();
    return answer ? answer.value() : Json();
  }

  // The ways out the window offers for what the pending checks and the status answer.
  std::vector<WayOut> offered(const std::string& folder) {
    std::vector<WayOut> ways;
    const Json at = {{"repoPath", folder}};
    const Json merge = ok_of("get_pending_merge", at);
    const Json rebase = ok_of("get_pending_rebase", at);
    const Json status = ok_of("inspect_repository", Json{{"path", folder}});
    const bool conflicts = git_out(folder, {"ls-files", "--unmerged"}) != "";
    if (merge.is_object()) {
      const Json with_id = {{"repoPath", folder}, {"operationId", merge["operationId"]}};
      const std::string state = merge["status"];
      if (state == "failed") {
        if (merge["isolated"] == false) ways.push_back({"abort_merge", with_id});
        ways.push_back({"cleanup_merge_operation", with_id});
      } else {
        if (state == "ready-to-continue") ways.push_back({"continue_merge", with_id});
        ways.push_back({"abort_merge", with_id});
      }
    } else if (status["mergeInProgress"] == true) {
      const Json without_id = {{"repoPath", folder}, {"operationId", nullptr}};
      if (!conflicts) ways.push_back({"continue_merge", without_id});
      ways.push_back({"abort_merge", without_id});
    }
    if (rebase.is_object()) {
      const Json with_id = {{"repoPath", folder}, {"operationId", rebase["operationId"]}};
      const std::string state = rebase["status"];
      if (state == "failed") {
        ways.push_back({"cleanup_rebase_operation", with_id});
      } else {
        if (state == "ready-to-continue") ways.push_back({"continue_rebase", with_id});
        if (state != "interrupted") ways.push_back({"skip_rebase", with_id});
        ways.push_back({"abort_rebase", with_id});
      }
    } else if (status["rebaseInProgress"] == true) {
      const Json without_id = {{"repoPath", folder}, {"operationId", nullptr}};
      if (!conflicts) ways.push_back({"continue_rebase", without_id});
      ways.push_back({"skip_rebase", without_id});
      ways.push_back({"abort_rebase", without_id});
    }
    if (status["pickInterrupted"] == true) {
      ways.push_back({"abort_cherry_pick", at});
      ways.push_back({"abort_cherry_pick", Json{{"repoPath", folder}, {"keepChanges", true}}});
    } else if (status["cherryPickInProgress"] == true || status["revertInProgress"] == true) {
      if (!conflicts) ways.push_back({"continue_cherry_pick", at});
      ways.push_back({"abort_cherry_pick", at});
    }
    return ways;
  }

  // Whether nothing of an operation is left: no pending check answers one, the status shows
  // none, and HEAD is on a branch.
  bool ended(const std::string& folder) {
    const Json at = {{"repoPath", folder}};
    if (!ok_of("get_pending_merge", at).is_null() || !ok_of("get_pending_rebase", at).is_null()) return false;
    const Json status = ok_of("inspect_repository", Json{{"path", folder}});
    for (const char* key :
         {"mergeInProgress", "rebaseInProgress", "cherryPickInProgress", "revertInProgress", "pickInterrupted"})
      if (status[key] == true) return false;
    return git_status(folder, {"symbolic-ref", "-q", "HEAD"}) == 0;
  }

  // Whether the user's change is still there: in the work tree, or where a way out set it aside.
  static bool change_kept(const std::string& folder, const std::pair<std::string, std::string>& change) {
    if (fs::exists(folder + "/" + change.first) && read_file(folder + "/" + change.first) == change.second) return true;
    const std::string aside = folder + "/.git/tarnwick-apartados";
    std::error_code failed;
    for (auto it = fs::recursive_directory_iterator(aside, failed); !failed && it != fs::recursive_directory_iterator();
         it.increment(failed))
      if (it->is_regular_file() && read_file(it->path().string()) == change.second) return true;
    return false;
  }

  int runs = 0;
};

TEST_F(WaysOutTest, EveryStateACrashLeavesHasAWayOutThatEndsItAndKeepsTheUsersChange) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const auto merge = [](const char* source, const char* target) {
    return [=](const std::string& folder) {
      return Json{{"repoPath", folder}, {"sourceBranch", source}, {"targetBranch", target}, {"strategy", "no-ff"}};
    };
  };
  const auto rebase = [](const std::string& folder) {
    return Json{{"repoPath", folder}, {"sourceBranch", "topic"}, {"baseBranch", "main"}};
  };
  const Crash crashes[] = {
      {"a merge in place, before its commit", "main", "merge_branches", merge("topic", "main"), "pre-merge-commit"},
      {"a merge in place, at its message", "main", "merge_branches", merge("topic", "main"), "commit-msg"},
      {"a merge in place, after its commit", "main", "merge_branches", merge("topic", "main"), "post-merge"},
      {"an isolated merge, before its commit", "main", "merge_branches", merge("main", "topic"), "pre-merge-commit"},
      {"a rebase in place, at its end", "topic", "rebase_branches", rebase, "post-rewrite"},
      {"a rebase in place, removing its state", "topic", "rebase_branches", rebase, "", 6},
      {"an isolated rebase, removing its state", "main", "rebase_branches", rebase, "", 3},
      {"a revert, before its commit", "main", "revert_commit",
       [](const std::string& folder) {
         return Json{{"repoPath", folder},
                     {"commitHash", trimmed(git_out(folder, {"rev-parse", "main~1"}))},
                     {"mainline", nullptr}};
       },
       "prepare-commit-msg"},
      {"a cherry-pick, after its commit", "main", "cherry_pick_commit",
       [](const std::string& folder) {
         return Json{{"repoPath", folder}, {"commitHash", trimmed(git_out(folder, {"rev-parse", "side"}))}};
       },
       "post-commit"},
  };
  for (const Crash& crash : crashes) {
    SCOPED_TRACE(crash.name);
    std::vector<WayOut> ways;
    {
      const std::string folder = fresh_repository();
      const auto change = crash_into(crash, folder);
      ways = offered(folder);
      // Nothing offered: the checks themselves settled what Git had finished.
      if (ways.empty()) {
        EXPECT_TRUE(ended(folder)) << "the window offers nothing, and the operation stays";
        if (change) {
          EXPECT_TRUE(change_kept(folder, *change)) << "the checks lost the user's change";
        }
        continue;
      }
    }
    int ending = 0;
    for (const WayOut& way : ways) {
      SCOPED_TRACE(way.command);
      const std::string folder = fresh_repository();
      const auto change = crash_into(crash, folder);
      WayOut taken = way;
      taken.args["repoPath"] = folder;
      if (taken.args.contains("operationId") && !taken.args["operationId"].is_null()) {
        // The record of this run's operation, as the pending check names it.
        const Json merge = ok_of("get_pending_merge", Json{{"repoPath", folder}});
        const Json rebase = ok_of("get_pending_rebase", Json{{"repoPath", folder}});
        taken.args["operationId"] =
            taken.command.find("merge") != std::string::npos ? merge["operationId"] : rebase["operationId"];
      }
      const auto before = testsupport::tree_snapshot(folder);
      auto answer = app.call(taken.command, taken.args);
      if (!answer) {
        EXPECT_TRUE(testsupport::tree_snapshot(folder) == before) << taken.said() << " refused and changed something";
        EXPECT_NE(answer.error_kind(), ErrKind::Git) << taken.said() << " answered Git's words: " << answer.error();
      }
      if (change) {
        EXPECT_TRUE(change_kept(folder, *change)) << taken.said() << " lost the user's change";
      }
      if (answer && ended(folder)) ++ending;
    }
    EXPECT_GT(ending, 0) << "no way out the window offers ends the operation";
  }
}

}  // namespace
}  // namespace tw::mergetest
