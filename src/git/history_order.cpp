/*
 * Judges whether the newest commits in Git's default order already stand in --topo-order, and
 * remembers by repository root when they did not. A reading parses the tips, tests its entries
 * against them and stores the outcome; the next one compares its own tips with the stored ones.
 * The map is shared by all callers and reached only through its lock.
 */
#include "git/history_order.h"

#include <map>
#include <unordered_set>

#include "core/guarded.h"
#include "core/text.h"

namespace tw::git {

std::vector<std::string> history_tips_query() { return {"rev-list", "--all", "--no-walk"}; }

std::vector<std::string> parse_history_tips(std::string_view text) {
  std::vector<std::string> tips;
  for (std::string_view line : split_lines(text)) {
    std::string tip = trim(line);
    if (!tip.empty()) tips.push_back(std::move(tip));
  }
  return tips;
}

namespace {

// Repository root -> the tips of its last reading that needed the walk. A few repositories are
// open at a time; the map is emptied when it grows past that.
constexpr std::size_t kRememberedRepositories = 16;
Guarded<std::map<std::string, std::vector<std::string>, std::less<>>> walk_needed;

}  // namespace

void remember_walk_need(const std::string& root, const std::vector<std::string>& tips, bool needed) {
  auto known = walk_needed.lock();
  if (!known) return;
  auto& map = **known;
  if (!needed) {
    map.erase(root);
    return;
  }
  // A 17th root empties the map first; a root already in it only has its tips replaced.
  if (map.size() >= kRememberedRepositories && map.count(root) == 0) map.clear();
  map[root] = tips;
}

bool walk_known_needed(const std::string& root, const std::vector<std::string>& tips) {
  auto known = walk_needed.lock();
  // Without the lock nothing counts as remembered, and the reader takes the ordinary route.
  if (!known) return false;
  auto found = (*known)->find(root);
  return found != (*known)->end() && found->second == tips;
}

bool walk_remembered(const std::string& root) {
  auto known = walk_needed.lock();
  return known && (*known)->count(root) > 0;
}

bool default_order_is_topological(const std::vector<HistoryEntry>& entries, const std::vector<std::string>& tips) {
  std::unordered_set<std::string_view> shown;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    shown.insert(entries[i].hash);
    if (i + 1 == entries.size()) break;
    // A row's only parent must be the next row: c, b, a passes if c's parent is b and b's is a,
    // while a merge or a gap fails. The last row's parents are not looked at.
    if (entries[i].parents.size() != 1 || entries[i].parents.front() != entries[i + 1].hash) return false;
  }
  for (const std::string& tip : tips)
    if (shown.count(tip) == 0) return false;
  return true;
}

}  // namespace tw::git
