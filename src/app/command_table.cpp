// The served commands: every subsystem lists its rows in its own command_rows.h; here they
// are merged and ordered by name length at compile time, so selection only compares names of
// the requested length and nothing is built at start. A row is added when its command is built.
#include <algorithm>
#include <array>

#include "app/dispatcher.h"
#include "git/command_rows.h"
#include "git/working_tree_rows.h"
#include "startup/command_rows.h"
#include "watcher/command_rows.h"
#include "workspace/command_rows.h"

namespace tw {
namespace {

template <std::size_t... N>
constexpr auto merge_rows(const CommandDef (&... lists)[N]) {
  std::array<CommandDef, (N + ...)> rows{};
  std::size_t at = 0;
  ((std::copy(std::begin(lists), std::end(lists), rows.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
  std::sort(rows.begin(), rows.end(), [](const CommandDef& a, const CommandDef& b) {
    return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
  });
  return rows;
}

constexpr auto kCommands = merge_rows(startup::kCommandRows, git::kCommandRows, git::kWorkingTreeRows,
                                      workspace::kCommandRows, watcher::kCommandRows);

constexpr bool names_unique() {
  for (std::size_t i = 1; i < kCommands.size(); ++i)
    if (kCommands[i - 1].name == kCommands[i].name) return false;
  return true;
}
static_assert(names_unique(), "a command name is listed twice");

}  // namespace

std::span<const CommandDef> command_table() { return kCommands; }

}  // namespace tw
