/*
 * Reads the newest commits of a repository by running Git and parsing its output. read_history()
 * first tries read_known_walk(), which goes straight to the full walk when the last reading from
 * the same tips needed it. Otherwise read_newest_history() reads the quick list and judges whether
 * its order is already final, and read_topo_history() runs only when it is not. That judgement is
 * remembered through history_order.h, so one reading shapes the next. Records of both kinds of run
 * go through parse_history(), and entries leave as a Json value or directly as text, two forms
 * that have to stay alike.
 */
#include "git/history.h"

#include <algorithm>
#include <future>
#include <unordered_set>

#include "core/json_text.h"
#include "core/text.h"
#include "git/history_order.h"
#include "git/name_status.h"
#include "git/runner.h"
#include "git/served_command.h"
#include "git/validators.h"

namespace tw::git {
namespace {

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view word : split_whitespace(text)) out.emplace_back(word);
  return out;
}

Json string_array(const std::vector<std::string>& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(item);
  return out;
}

}  // namespace

// Each record starts with byte 0x1E and its eight fields are parted by 0x1F.
// parse_history_record() takes the fields by position, so the format and that function have to
// change together. core.quotePath=false keeps Git from escaping non-ASCII characters in paths.
std::vector<std::string> history_query(bool topo_order) {
  std::vector<std::string> args{"-c",
                                "core.quotePath=false",
                                "log",
                                "--all",
                                "--full-history",
                                "--topo-order",
                                "--max-count=" + std::to_string(kHistoryLimit),
                                "--decorate=short",
                                "--no-color",
                                "--find-renames",
                                "--pretty=format:%x1e%H%x1f%h%x1f%P%x1f%an%x1f%ae%x1f%aI%x1f%s%x1f%D",
                                "--name-status"};
  // Word 5 is "--topo-order", counting "-c" as 0; a word added before it shifts this index.
  if (!topo_order) args.erase(args.begin() + 5);
  return args;
}

namespace {

// The full walk in two runs that give history_query()'s output: rev-list walks every commit in
// --topo-order keeping no commit's text, then log reads the records of the listed commits only,
// in that order. `git log --topo-order` keeps the text of every commit it walks, which costs
// about a third more on a large history.
std::vector<std::string> topo_order_query() {
  return {"rev-list", "--all", "--full-history", "--topo-order", "--max-count=" + std::to_string(kHistoryLimit)};
}

std::vector<std::string> records_query() {
  std::vector<std::string> args = history_query(false);
  // rev-list has already chosen and limited the commits, so the options that do this are taken
  // out.
  std::erase_if(args, [](const std::string& arg) {
    return arg == "--all" || arg == "--full-history" || arg.starts_with("--max-count=");
  });
  // "log" is still word 2 after the erasing, so the new words land right behind it. `unsorted`
  // keeps the order of the hashes on the input; plain --no-walk would sort them by commit time and
  // lose the walk's order.
  args.insert(args.begin() + 3, {"--no-walk=unsorted", "--stdin"});
  return args;
}

Result<std::vector<HistoryEntry>> read_topo_history(const std::string& root, GitRunner& git) {
  auto listed = run_git(git, root, topo_order_query());
  if (!listed) return listed.err();
  std::string hashes;
  for (std::string_view line : split_lines(listed.value())) {
    std::string hash = trim(line);
    if (!hash.empty()) hashes += hash + "\n";
  }
  // No commit listed is an empty history, not an error, and needs no second run.
  if (hashes.empty()) return std::vector<HistoryEntry>{};
  GitCall call{root, records_query()};
  call.input = hashes;
  auto output = run_git(git, call);
  if (!output) return output.err();
  return parse_history(output.value());
}

}  // namespace

std::optional<HistoryEntry> parse_history_record(std::string_view record) {
  while (!record.empty() && (record.front() == '\r' || record.front() == '\n')) record.remove_prefix(1);
  while (!record.empty() && (record.back() == '\r' || record.back() == '\n')) record.remove_suffix(1);
  if (record.empty()) return std::nullopt;
  // The first line holds the fields and the lines after it the changed files. A commit that lists
  // no file may have no newline; find() then gives npos and the whole record is the header.
  std::size_t header_end = record.find('\n');
  std::string_view header = record.substr(0, header_end);
  if (header_end != std::string_view::npos && header.size() > 0 && header.back() == '\r') header.remove_suffix(1);
  std::string_view file_list =
      header_end == std::string_view::npos ? std::string_view{} : record.substr(header_end + 1);

  auto fields = splitn(header, '\x1f', 8);
  // Without a second field there is no short hash. Later fields may be missing and read as empty
  // through field().
  if (fields.size() < 2) return std::nullopt;
  auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string_view{}; };
  HistoryEntry entry;
  entry.hash = trim(field(0));
  entry.short_hash = trim(field(1));
  entry.parents = words(field(2));
  entry.author_name = trim(field(3));
  entry.author_email = trim(field(4));
  entry.authored_at = trim(field(5));
  entry.subject = trim(field(6));
  // "HEAD -> main, origin/main" becomes "HEAD -> main" and "origin/main"; a commit without
  // references gives an empty piece, which is dropped.
  for (std::string_view ref : split(field(7), ',')) {
    std::string trimmed = trim(ref);
    if (!trimmed.empty()) entry.refs.push_back(std::move(trimmed));
  }
  if (entry.hash.empty() || entry.short_hash.empty()) return std::nullopt;

  // Each path once, in Git's order. A root commit of a large tree lists every file, so the
  // check for one already added is a set, not a scan of the list.
  std::unordered_set<std::string_view> seen;
  // The set holds views of the strings passed in, which belong to the list the loop below walks
  // and live as long as that loop. A temporary string passed here would leave a dangling view.
  auto add = [&](const std::string& path) {
    if (seen.insert(path).second) entry.changed_files.push_back(path);
  };
  for (const ChangedFile& file : parse_name_status(file_list)) {
    // A rename adds both names, the old one first, so a.txt renamed to b.txt is listed under each.
    if (file.old_path) add(*file.old_path);
    add(file.path);
  }
  return entry;
}

std::vector<HistoryEntry> parse_history(std::string_view text) {
  std::vector<HistoryEntry> entries;
  auto records = split(text, '\x1e');
  // Piece 0 is what stands before the first 0x1E, not a record: 0x1E "A" 0x1E "B" splits into "",
  // "A" and "B". Empty output has only that piece and gives no entries.
  for (std::size_t i = 1; i < records.size(); ++i)
    if (auto entry = parse_history_record(records[i])) entries.push_back(std::move(*entry));
  return entries;
}

Result<NewestHistory> read_newest_history(const std::string& root, GitRunner& git) {
  // Turns the two outputs into the result for both ways of running. A failed log is an error;
  // failed tips only leave `complete` false, so the rows can still be shown, and nothing is
  // remembered.
  auto newest = [&](Result<std::string> quick, const Result<std::string>& tips) -> Result<NewestHistory> {
    if (!quick) return quick.err();
    NewestHistory out{parse_history(quick.value()), false};
    if (!tips) return out;
    auto tip_list = parse_history_tips(tips.value());
    out.complete = default_order_is_topological(out.entries, tip_list);
    // Remembered in both cases: a final order erases an earlier note that this repository needed
    // the walk.
    remember_walk_need(root, tip_list, !out.complete);
    return out;
  };
  // Side by side, the quick log and the tips run beside the HEAD check and are set aside when
  // HEAD does not resolve; one at a time, they only run after the check.
  if (git.runs_side_by_side()) {
    auto head = async_served(std::launch::async, [&] {
      return git_succeeds(git, root, {"rev-parse", "--verify", "HEAD"});
    });
    auto tips = async_served(std::launch::async, [&] { return run_git(git, root, history_tips_query()); });
    auto quick = run_git(git, root, history_query(false));
    // Both futures are collected before the function returns, since their lambdas refer to its
    // arguments.
    auto tip_list = tips.get();
    // HEAD is judged before the log's result, so a repository without commits gives an empty list
    // even if the log failed. `complete` is true by default, which keeps read_history() from
    // starting a walk.
    if (!head.get()) return NewestHistory{};
    return newest(std::move(quick), tip_list);
  }
  if (!git_succeeds(git, root, {"rev-parse", "--verify", "HEAD"})) return NewestHistory{};
  auto quick = run_git(git, root, history_query(false));
  return newest(std::move(quick), run_git(git, root, history_tips_query()));
}

namespace {

// The final list of a repository whose last reading from the same tips needed the full walk,
// without the quick read; none when the tips moved since (or cannot be read).
std::optional<Result<std::vector<HistoryEntry>>> read_known_walk(const std::string& root, GitRunner& git) {
  // A repository with no remembered walk leaves here before any Git run.
  if (!walk_remembered(root)) return std::nullopt;
  auto head_resolves = [&] { return git_succeeds(git, root, {"rev-parse", "--verify", "HEAD"}); };
  auto tips = [&] { return run_git(git, root, history_tips_query()); };
  auto known = [&](const Result<std::string>& tip_list) {
    return tip_list && walk_known_needed(root, parse_history_tips(tip_list.value()));
  };
  bool walk = false;
  if (git.runs_side_by_side()) {
    auto head = async_served(std::launch::async, head_resolves);
    walk = known(tips());
    // An empty list inside the optional is a final answer, no commits; nullopt sends
    // read_history() on to the quick read.
    if (!head.get()) return Result<std::vector<HistoryEntry>>(std::vector<HistoryEntry>{});
  } else {
    if (!head_resolves()) return Result<std::vector<HistoryEntry>>(std::vector<HistoryEntry>{});
    walk = known(tips());
  }
  if (!walk) return std::nullopt;
  // An error of the walk is returned inside the optional too, so read_history() passes it on and
  // does not try the quick read after it.
  return read_topo_history(root, git);
}

}  // namespace

Result<std::vector<HistoryEntry>> read_history(const std::string& root, GitRunner& git) {
  if (auto known = read_known_walk(root, git)) return std::move(*known);
  auto newest = read_newest_history(root, git);
  if (!newest) return newest.err();
  // When the order is not final, the quick entries are dropped and the list is read again in full.
  if (newest.value().complete) return std::move(newest.value().entries);
  return read_topo_history(root, git);
}

Result<std::optional<std::string>> read_current_head(const std::string& root, GitRunner& git) {
  auto head = run_git(git, root, {"rev-parse", "--verify", "HEAD"});
  // A failed run, whatever the reason, reads as no current commit; callers never get an error from
  // here.
  if (!head) return std::optional<std::string>{};
  std::string hash = trim(head.value());
  if (hash.empty()) return std::optional<std::string>{};
  return std::optional<std::string>(std::move(hash));
}

// The keys and their values have to match those written by to_json_text() below.
Json to_json(const HistoryEntry& entry) {
  Json out = Json::object();
  out["hash"] = entry.hash;
  out["shortHash"] = entry.short_hash;
  out["parents"] = string_array(entry.parents);
  out["subject"] = entry.subject;
  out["refs"] = string_array(entry.refs);
  out["authorName"] = entry.author_name;
  out["authorEmail"] = entry.author_email;
  out["authoredAt"] = entry.authored_at;
  out["changedFiles"] = string_array(entry.changed_files);
  return out;
}

std::string to_json_text(const std::vector<HistoryEntry>& entries) {
  std::string out;
  // An estimate to save regrowing the string: 2 for the array's brackets, then for a reference or
  // path its length plus 3 for two quotes and a comma, so "main" adds 7. Escaped characters can
  // make the text longer; the string then simply grows.
  std::size_t size = 2;
  for (const HistoryEntry& entry : entries) {
    size += 256 + entry.subject.size() + entry.author_name.size() + entry.author_email.size();
    for (const auto& ref : entry.refs) size += 3 + ref.size();
    for (const auto& path : entry.changed_files) size += 3 + path.size();
    size += entry.parents.size() * 43;
  }
  out.reserve(size);
  JsonWriter json(out);
  json.begin_array();
  for (const HistoryEntry& entry : entries) {
    json.begin_object()
        .key("hash")
        .string(entry.hash)
        .key("shortHash")
        .string(entry.short_hash)
        .key("parents")
        .strings(entry.parents)
        .key("subject")
        .string(entry.subject)
        .key("refs")
        .strings(entry.refs)
        .key("authorName")
        .string(entry.author_name)
        .key("authorEmail")
        .string(entry.author_email)
        .key("authoredAt")
        .string(entry.authored_at)
        .key("changedFiles")
        .strings(entry.changed_files)
        .end_object();
  }
  json.end_array();
  return out;
}

Json to_json(const NewestHistory& newest) {
  Json entries = Json::array();
  for (const HistoryEntry& entry : newest.entries) entries.push_back(to_json(entry));
  return Json{{"complete", newest.complete}, {"entries", std::move(entries)}};
}

std::string to_json_text(const NewestHistory& newest) {
  // The brace opened in the literal is closed at the end; no entries and a final order give
  // {"complete":true,"entries":[]}.
  return std::string(newest.complete ? R"({"complete":true,"entries":)" : R"({"complete":false,"entries":)") +
         to_json_text(newest.entries) + "}";
}

}  // namespace tw::git
