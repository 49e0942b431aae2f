// The newest commits of a repository over all its references, and its current commit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

inline constexpr int kHistoryLimit = 500;

struct HistoryEntry {
  std::string hash;
  std::string short_hash;
  std::vector<std::string> parents;
  std::string subject;
  std::vector<std::string> refs;
  std::string author_name;
  std::string author_email;
  std::string authored_at;
  std::vector<std::string> changed_files;
};

// The arguments of the history run: in --topo-order, or in Git's default order (which shows the
// newest commits without walking the whole history first; see history_order.h).
std::vector<std::string> history_query(bool topo_order = true);

// One record of the history run (the text between two 0x1E bytes); none when unusable.
std::optional<HistoryEntry> parse_history_record(std::string_view record);
std::vector<HistoryEntry> parse_history(std::string_view text);

// In a repository root already resolved (the dispatcher's repository argument).
// [] while HEAD does not resolve (a repository without commits). The list is history_query()'s;
// a history whose newest commits need the full walk is read by a walk that keeps no commit's
// text and the records of the listed commits only, and without the quick read when the last
// reading from the same tips needed the walk already (read_newest_history, history_order.h).
Result<std::vector<HistoryEntry>> read_history(const std::string& root, GitRunner& git);

// The newest commits in Git's default order, read without the full --topo-order walk, so a
// history can show rows at once. `complete` when they are already read_history's list (the
// newest commits form one line every reference starts on); otherwise read_history's list holds
// the same newest commits, set in --topo-order once the whole history has been walked.
struct NewestHistory {
  std::vector<HistoryEntry> entries;
  bool complete = true;
};
Result<NewestHistory> read_newest_history(const std::string& root, GitRunner& git);
// The full hash HEAD points at, or none.
Result<std::optional<std::string>> read_current_head(const std::string& root, GitRunner& git);

Json to_json(const HistoryEntry& entry);
// The list as JSON text, written straight from the records: the text of the array of
// to_json(entry).
std::string to_json_text(const std::vector<HistoryEntry>& entries);

// {"complete": bool, "entries": [...]}, the text of to_json(newest).
Json to_json(const NewestHistory& newest);
std::string to_json_text(const NewestHistory& newest);

}  // namespace tw::git
