// The repository-reading commands as rows of the command table.
#pragma once

#include "app/command.h"
#include "git/commands.h"

namespace tw::git {

using enum ArgType;
using enum Mode;

// Columns go by position: command name, mode, an empty list, the arguments with their types, then
// the handler declared in git/commands.h. An argument's name is the key its handler looks up, so
// both change together; inspect_repository takes "path" where the other rows take "repoPath".
// OptString marks arguments a caller may leave out, such as the old path of a renamed file. The
// two comparisons and get_commit_file_diff are Sync, the rest AsyncPool.
inline constexpr CommandDef kCommandRows[] = {
    {"current_head", AsyncPool, {}, {{"repoPath", String}}, &git::cmd_current_head},
    {"list_history", AsyncPool, {}, {{"repoPath", String}}, &git::cmd_list_history},
    {"list_remotes", AsyncPool, {}, {{"repoPath", String}}, &git::cmd_list_remotes},
    {"get_file_diff", AsyncPool, {}, {{"repoPath", String}, {"filePath", String}, {"oldPath", OptString}},
     &git::cmd_get_file_diff},
    {"compare_commits", Sync, {}, {{"repoPath", String}, {"leftCommit", String}, {"rightCommit", String}},
     &git::cmd_compare_commits},
    {"compare_branches", Sync, {}, {{"repoPath", String}, {"leftBranch", String}, {"rightBranch", String}},
     &git::cmd_compare_branches},
    {"get_file_preview", AsyncPool, {},
     {{"repoPath", String}, {"filePath", String}, {"oldPath", OptString}, {"source", String},
      {"commitHash", OptString}, {"parentHash", OptString}},
     &git::cmd_get_file_preview},
    {"get_commit_detail", AsyncPool, {}, {{"repoPath", String}, {"commitHash", String}}, &git::cmd_get_commit_detail},
    {"inspect_repository", AsyncPool, {}, {{"path", String}}, &git::cmd_inspect_repository},
    {"get_commit_file_diff", Sync, {},
     {{"repoPath", String}, {"commitHash", String}, {"filePath", String}, {"parentHash", OptString},
      {"oldPath", OptString}},
     &git::cmd_get_commit_file_diff},
};

}  // namespace tw::git
