#include "git/history_order.h"

#include <unordered_set>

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

bool default_order_is_topological(const std::vector<HistoryEntry>& entries, const std::vector<std::string>& tips) {
  std::unordered_set<std::string_view> shown;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    shown.insert(entries[i].hash);
    if (i + 1 == entries.size()) break;
    if (entries[i].parents.size() != 1 || entries[i].parents.front() != entries[i + 1].hash) return false;
  }
  for (const std::string& tip : tips)
    if (shown.count(tip) == 0) return false;
  return true;
}

}  // namespace tw::git
