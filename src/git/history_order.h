// Whether the history can be read without Git's full walk: `--topo-order` over all references
// walks every commit before it shows the first (without a commit-graph), while Git's default
// order shows the newest at once. When the newest commits in the default order form one line
// that every reference starts on, --topo-order lists them in the same order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "git/history.h"

namespace tw::git {

// The arguments of the run that lists the commits the history's walk starts from: what every
// reference, HEAD and the other worktrees' HEADs point at (tags peeled), as `--all` takes them.
std::vector<std::string> history_tips_query();
// The commits of that run's output, one a line.
std::vector<std::string> parse_history_tips(std::string_view text);

// True when `entries`, read in Git's default order, are the first commits --topo-order --all
// lists, in its order: each entry but the last has one parent, the next entry, and every tip is
// one of the entries. Then every commit reachable lies below the first entry along that line,
// so each entry's only child is the one before it.
bool default_order_is_topological(const std::vector<HistoryEntry>& entries, const std::vector<std::string>& tips);

// Which repositories were last read with starting points whose newest commits were not the final
// list. The default order depends only on the commits the walk starts from, so a reading from the
// same tips needs the full walk too and may leave out the quick read (the page reads the newest
// rows, then the full list). A stale answer costs one walk, never a wrong list: the walk's list
// is always the final one.
void remember_walk_need(const std::string& root, const std::vector<std::string>& tips, bool needed);
bool walk_known_needed(const std::string& root, const std::vector<std::string>& tips);
bool walk_remembered(const std::string& root);

}  // namespace tw::git
