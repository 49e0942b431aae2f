// The served commands: every area lists its rows in its own commands.cpp; here they are
// merged once, on first use, and ordered by name length, so selection only compares names of
// the requested length.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/command_areas.h"
#include "app/dispatcher.h"

namespace tw {
namespace {

[[noreturn]] void refuse(const CommandDef& row, const char* fault) {
  std::fprintf(stderr, "the command %.*s %s\n", static_cast<int>(row.name.size()), row.name.data(), fault);
  std::abort();
}

// What the dispatcher cannot serve in a row: a text writer or a quick part belongs to a pool
// command, and a quick part runs where the call arrives, where resolving a repository (a Git
// run) must not.
const char* row_fault(const CommandDef& row) {
  if ((row.text != nullptr || row.quick != nullptr) && row.mode != Mode::AsyncPool)
    return "has a text writer or a quick part but is no pool command";
  if (row.quick != nullptr)
    for (const ArgSpec& arg : row.args)
      if (arg.type == ArgType::Repo || arg.type == ArgType::GoneRepo)
        return "has a quick part and a repository argument";
  return nullptr;
}

std::vector<CommandDef> merged_rows() {
  std::vector<CommandDef> rows;
  for (std::span<const CommandDef> area :
       {startup::command_rows(), git::reading_command_rows(), git::working_tree_command_rows(),
        git::branch_command_rows(), git::remote_command_rows(), git::worktree_command_rows(), git::merge_command_rows(),
        git::rebase_command_rows(), git::rebase_status_command_rows(), workspace::command_rows(),
        watcher::command_rows(), desktop::command_rows(), terminal::command_rows(), credentials::command_rows(),
        updater::command_rows(), github::command_rows(), github::pull_request_command_rows(), gitlab::command_rows(),
        bitbucket::command_rows()})
    rows.insert(rows.end(), area.begin(), area.end());
  std::sort(rows.begin(), rows.end(), [](const CommandDef& a, const CommandDef& b) {
    return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
  });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0 && rows[i - 1].name == rows[i].name) refuse(rows[i], "is listed twice");
    if (const char* fault = row_fault(rows[i])) refuse(rows[i], fault);
  }
  return rows;
}

}  // namespace

std::span<const CommandDef> command_table() {
  static const std::vector<CommandDef> rows = merged_rows();
  return rows;
}

}  // namespace tw
