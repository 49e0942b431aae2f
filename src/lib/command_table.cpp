// The served commands. Keep rows grouped by ascending name length: selection compares only
// names of the requested length. A row is added when its command is built.
#include "lib/dispatcher.h"

#include "git/commands.h"
#include "startup/startup_ready.h"

namespace tw {
namespace {

using enum ArgType;
using enum Mode;

constexpr CommandDef kCommands[] = {
    // 12
    {"current_head", AsyncPool, {}, {{"repoPath", String}}, &git::cmd_current_head},
    {"list_history", AsyncPool, {}, {{"repoPath", String}}, &git::cmd_list_history},
    {"list_remotes", AsyncPool, {}, {{"repoPath", String}}, &git::cmd_list_remotes},
    // 13
    {"get_file_diff", AsyncPool, {}, {{"repoPath", String}, {"filePath", String}, {"oldPath", OptString}},
     &git::cmd_get_file_diff},
    {"startup_ready", AsyncTask, {StateNeed::Window, StateNeed::StartupState}, {}, &startup::cmd_startup_ready},
    // 15
    {"compare_commits", Sync, {}, {{"repoPath", String}, {"leftCommit", String}, {"rightCommit", String}},
     &git::cmd_compare_commits},
    // 16
    {"compare_branches", Sync, {}, {{"repoPath", String}, {"leftBranch", String}, {"rightBranch", String}},
     &git::cmd_compare_branches},
    {"get_file_preview", AsyncPool, {},
     {{"repoPath", String}, {"filePath", String}, {"oldPath", OptString}, {"source", String},
      {"commitHash", OptString}, {"parentHash", OptString}},
     &git::cmd_get_file_preview},
    // 17
    {"get_commit_detail", AsyncPool, {}, {{"repoPath", String}, {"commitHash", String}}, &git::cmd_get_commit_detail},
    // 18
    {"inspect_repository", AsyncPool, {}, {{"path", String}}, &git::cmd_inspect_repository},
    // 20
    {"get_commit_file_diff", Sync, {},
     {{"repoPath", String}, {"commitHash", String}, {"filePath", String}, {"parentHash", OptString},
      {"oldPath", OptString}},
     &git::cmd_get_commit_file_diff},
};

constexpr bool grouped_by_length() {
  for (std::size_t i = 1; i < std::size(kCommands); ++i)
    if (kCommands[i - 1].name.size() > kCommands[i].name.size()) return false;
  return true;
}
static_assert(grouped_by_length(), "keep the command rows grouped by ascending name length");

}  // namespace

std::span<const CommandDef> command_table() { return kCommands; }

}  // namespace tw
