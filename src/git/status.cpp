#include "git/status.h"

#include <future>
#include <optional>

#include "core/json_text.h"
#include "core/text.h"
#include "git/quoted_path.h"
#include "git/repository_state.h"
#include "git/runner.h"
#include "git/served_command.h"
#include "git/working_tree/pick_records.h"

namespace tw::git {
namespace {

std::string_view kind_of_ordinary(char x, char y) {
  auto either = [&](char c) { return x == c || y == c; };
  if (x == '?' && y == '?') return "untracked";
  if (either('U')) return "conflict";
  if (either('A')) return "added";
  if (either('D')) return "deleted";
  if (either('R')) return "renamed";
  return "modified";
}

void read_branch_ab(std::string_view rest, RepositoryStatus& status) {
  for (std::string_view token : split_whitespace(rest)) {
    if (token.front() == '+') status.ahead = parse_i32(token.substr(1)).value_or(0);
    if (token.front() == '-') status.behind = parse_i32(token.substr(1)).value_or(0);
  }
}

// Where the field after `count` spaces starts, or npos when the line has fewer spaces.
std::size_t field_start(std::string_view line, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    at = line.find(' ', at);
    if (at == std::string_view::npos) return at;
    ++at;
  }
  return at;
}

// One entry as its line gives it, in views: into the line, or into the entry's own storage
// for a path Git quoted. Valid while the line is.
class EntryView {
 public:
  EntryView(std::string_view path, std::optional<std::string_view> old_path, char x, char y, std::string_view kind)
      : letters_{x, y}, kind_(kind) {
    path_ = unquoted(path, own_path_);
    if (old_path) old_path_ = unquoted(*old_path, own_old_path_);
  }
  EntryView(const EntryView&) = delete;
  EntryView& operator=(const EntryView&) = delete;

  std::string_view path() const { return path_; }
  std::optional<std::string_view> old_path() const { return old_path_; }
  std::string_view status() const { return {letters_, 2}; }
  std::string_view index_status() const { return {letters_, 1}; }
  std::string_view worktree_status() const { return {letters_ + 1, 1}; }
  std::string_view kind() const { return kind_; }

  StatusEntry entry() const {
    return StatusEntry{std::string(path_),
                       old_path_ ? std::optional<std::string>(std::string(*old_path_)) : std::nullopt,
                       std::string(status()),
                       std::string(index_status()),
                       std::string(worktree_status()),
                       std::string(kind_)};
  }

 private:
  // Most paths are printed as they are; only a quoted one needs a copy.
  static std::string_view unquoted(std::string_view field, std::string& own) {
    if (field.size() < 2 || field.front() != '"' || field.back() != '"') return field;
    own = unquote_git_path(field);
    return own;
  }

  std::string own_path_, own_old_path_;
  std::string_view path_;
  std::optional<std::string_view> old_path_;
  char letters_[2];
  std::string_view kind_;
};

template <class Add>
void read_change(std::string_view line, Add& add) {
  char type = line.front();
  // The path is the rest of the line after the fixed fields: 8 of them for an ordinary
  // change, 9 for a rename or copy, 10 for a conflict.
  std::size_t path_start = field_start(line, type == '1' ? 8 : type == '2' ? 9 : 10);
  if (path_start == std::string_view::npos) return;
  std::string_view xy = line.substr(2, line.find(' ', 2) - 2);
  char x = xy.size() > 0 ? xy[0] : ' ';
  char y = xy.size() > 1 ? xy[1] : ' ';
  std::string_view kind = type == '2' ? "renamed" : type == 'u' ? "conflict" : kind_of_ordinary(x, y);
  std::string_view last = line.substr(path_start);
  if (type == '2') {
    std::size_t tab = last.find('\t');
    std::optional<std::string_view> old_path;
    if (tab != std::string_view::npos && tab + 1 < last.size()) old_path = last.substr(tab + 1);
    add(EntryView(last.substr(0, tab), old_path, x, y, kind));
  } else {
    add(EntryView(last, std::nullopt, x, y, kind));
  }
}

// One line of the status run: the branch and its distance to its upstream go into `status`,
// an entry is handed to `add`.
template <class Add>
void read_status_line(std::string_view line, RepositoryStatus& status, Add&& add) {
  if (line.size() >= 14 && starts_with(line, "# branch.head ")) {
    std::string_view head = line.substr(14);
    status.branch = head == "(detached)" ? "HEAD separado" : decode_utf8_lossy(head);
  } else if (line.size() >= 18 && starts_with(line, "# branch.upstream ")) {
    // Git prints the distance line right after this one, only while the upstream's branch
    // exists: until it comes, the upstream is gone.
    status.upstream = decode_utf8_lossy(line.substr(18));
    status.upstream_gone = true;
  } else if (line.size() >= 12 && starts_with(line, "# branch.ab ")) {
    status.upstream_gone = false;
    read_branch_ab(line.substr(12), status);
  } else if (line.size() >= 2 && starts_with(line, "? ")) {
    add(EntryView(line.substr(2), std::nullopt, '?', '?', "untracked"));
  } else if (starts_with(line, "1 ") || starts_with(line, "2 ") || starts_with(line, "u ")) {
    read_change(line, add);
  }
}

auto keep_in(RepositoryStatus& status) {
  return [&status](const EntryView& entry) { status.files.push_back(entry.entry()); };
}

// The fields before the files, up to the key of the files.
void write_head(JsonWriter& json, const RepositoryStatus& status) {
  json.key("name")
      .string(status.name)
      .key("root")
      .string(status.root)
      .key("branch")
      .string(status.branch)
      .key("ahead")
      .integer(status.ahead)
      .key("behind")
      .integer(status.behind)
      .key("clean")
      .boolean(status.clean)
      .key("mergeInProgress")
      .boolean(status.merge_in_progress)
      .key("rebaseInProgress")
      .boolean(status.rebase_in_progress)
      .key("cherryPickInProgress")
      .boolean(status.cherry_pick_in_progress)
      .key("revertInProgress")
      .boolean(status.revert_in_progress)
      .key("pickInterrupted")
      .boolean(status.pick_interrupted)
      .key("pickAbortInterrupted")
      .boolean(status.pick_abort_interrupted)
      .key("upstream")
      .optional_string(status.upstream ? std::optional<std::string_view>(*status.upstream) : std::nullopt)
      .key("upstreamGone")
      .boolean(status.upstream_gone)
      .key("files");
}

template <class Entry>
void write_entry(JsonWriter& json, const Entry& entry) {
  json.begin_object()
      .key("path")
      .string(entry.path())
      .key("oldPath")
      .optional_string(entry.old_path())
      .key("status")
      .string(entry.status())
      .key("indexStatus")
      .string(entry.index_status())
      .key("worktreeStatus")
      .string(entry.worktree_status())
      .key("kind")
      .string(entry.kind())
      .end_object();
}

// A kept entry, read like an entry of a line.
struct KeptEntry {
  const StatusEntry& entry;
  std::string_view path() const { return entry.path; }
  std::optional<std::string_view> old_path() const {
    return entry.old_path ? std::optional<std::string_view>(*entry.old_path) : std::nullopt;
  }
  std::string_view status() const { return entry.status; }
  std::string_view index_status() const { return entry.index_status; }
  std::string_view worktree_status() const { return entry.worktree_status; }
  std::string_view kind() const { return entry.kind; }
};

// The repository's own fields, once its status run and its operation probe are done; with a
// data folder, a pick this application recorded and Git left stranded counts as in progress.
void finish_status(RepositoryStatus& status, const RepositoryState& state, std::string_view root,
                   std::string_view data_dir, GitRunner& git) {
  status.merge_in_progress = state.merge;
  status.rebase_in_progress = state.rebase;
  status.cherry_pick_in_progress = state.cherry_pick;
  status.revert_in_progress = state.revert;
  status.name = repository_name(root);
  status.root = std::string(root);
  if (data_dir.empty() || state.merge || state.rebase) return;
  // A damaged record file is reported by the commands that act on it, not by every status.
  auto found = find_pick(data_dir, root, git);
  if (!found) return;
  const PickState pick = found.value().state;
  // Git's own stopped pick is shown as Git keeps it, unless an abort of it was interrupted: then
  // only the abort is offered again.
  status.pick_abort_interrupted = pick == PickState::AbortInterrupted;
  if (state.cherry_pick || state.revert) {
    status.pick_interrupted = status.pick_abort_interrupted;
    return;
  }
  // Without Git's state: a result left staged, by the pick or by its way back interrupted.
  if (pick != PickState::Stranded && pick != PickState::AbortInterrupted) return;
  status.pick_interrupted = true;
  (found.value().record->verb == "revert" ? status.revert_in_progress : status.cherry_pick_in_progress) = true;
}

// The operation probe does not depend on the status: it runs beside it when the runner allows
// that, else after it.
std::future<RepositoryState> probe_beside(std::string_view root, GitRunner& git) {
  const auto policy = git.runs_side_by_side() ? std::launch::async : std::launch::deferred;
  return async_served(policy, [folder = std::string(root), &git] { return read_repository_state(folder, git); });
}

}  // namespace

std::vector<std::string> status_query() {
  return {"-c", "core.quotePath=false", "status", "--porcelain=v2", "--branch", "--untracked-files=all"};
}

void parse_status_output(std::string_view text, RepositoryStatus& status) {
  std::vector<std::string_view> lines = split_lines(text);
  status.files.reserve(status.files.size() + lines.size());
  for (std::string_view line : lines) read_status_line(line, status, keep_in(status));
  status.clean = status.files.empty();
}

std::string repository_name(std::string_view root) {
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  std::size_t slash = root.rfind('/');
  std::string_view last = slash == std::string_view::npos ? root : root.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return "Repositorio";
  return std::string(last);
}

Result<RepositoryStatus> read_working_tree_status(std::string_view root, GitRunner& git) {
  // The entries are read while Git is still writing them.
  RepositoryStatus status;
  auto run = run_git_lines(git, GitCall{std::string(root), status_query()},
                           [&status](std::string_view line) { read_status_line(line, status, keep_in(status)); });
  if (!run) return run.err();
  status.clean = status.files.empty();
  return status;
}

Result<RepositoryStatus> read_repository_status(std::string_view root, GitRunner& git, std::string_view data_dir) {
  auto probe = probe_beside(root, git);
  auto read = read_working_tree_status(root, git);
  RepositoryState state = probe.get();
  if (!read) return read;
  finish_status(read.value(), state, root, data_dir, git);
  return read;
}

Result<std::string> read_repository_status_text(std::string_view root, const EntryRuns& runs, GitRunner& git,
                                                std::string_view data_dir) {
  auto probe = probe_beside(root, git);
  // Each entry is written as soon as Git has written its line: when Git ends, only the
  // fields before the files (and the last run of entries) are left to write.
  RepositoryStatus status;
  std::string files;
  std::optional<JsonWriter> list;
  auto start_list = [&] {
    files.clear();
    files.reserve(kEntryRunBytes + 4096);
    list.emplace(files).begin_array();
  };
  start_list();
  auto run = run_git_lines(git, GitCall{std::string(root), status_query()}, [&](std::string_view line) {
    read_status_line(line, status, [&](const EntryView& entry) {
      write_entry(*list, entry);
      status.clean = false;
    });
    if (runs && files.size() >= kEntryRunBytes) {
      list->end_array();
      runs(std::move(files));
      start_list();
    }
  });
  list->end_array();
  RepositoryState state = probe.get();
  if (!run) return run.err();
  finish_status(status, state, root, data_dir, git);
  std::string out;
  out.reserve(256 + status.name.size() + status.root.size() + status.branch.size() + files.size());
  JsonWriter json(out);
  json.begin_object();
  write_head(json, status);
  json.text(files).end_object();
  return out;
}

Json to_json(const StatusEntry& entry) {
  // A status may hold thousands of entries: the fields go straight into a list of the right
  // size (their keys are distinct, so no look-up for an existing key is needed).
  Json out = Json::object();
  auto& fields = out.get_ref<Json::object_t&>();
  fields.reserve(7);
  fields.emplace_back("path", entry.path);
  fields.emplace_back("oldPath", optional_json(entry.old_path));
  fields.emplace_back("status", entry.status);
  fields.emplace_back("indexStatus", entry.index_status);
  fields.emplace_back("worktreeStatus", entry.worktree_status);
  fields.emplace_back("kind", entry.kind);
  return out;
}

Json to_json(const RepositoryStatus& status) {
  Json out = Json::object();
  out["name"] = status.name;
  out["root"] = status.root;
  out["branch"] = status.branch;
  out["ahead"] = status.ahead;
  out["behind"] = status.behind;
  out["clean"] = status.clean;
  out["mergeInProgress"] = status.merge_in_progress;
  out["rebaseInProgress"] = status.rebase_in_progress;
  out["cherryPickInProgress"] = status.cherry_pick_in_progress;
  out["revertInProgress"] = status.revert_in_progress;
  out["pickInterrupted"] = status.pick_interrupted;
  out["pickAbortInterrupted"] = status.pick_abort_interrupted;
  out["upstream"] = optional_json(status.upstream);
  out["upstreamGone"] = status.upstream_gone;
  Json files = Json::array();
  files.get_ref<Json::array_t&>().reserve(status.files.size());
  for (const auto& entry : status.files) files.push_back(to_json(entry));
  out["files"] = std::move(files);
  return out;
}

std::string to_json_text(const RepositoryStatus& status) {
  std::string out;
  std::size_t size = 256 + status.name.size() + status.root.size() + status.branch.size();
  for (const StatusEntry& entry : status.files)
    size += 112 + entry.path.size() + (entry.old_path ? entry.old_path->size() : 0);
  out.reserve(size);
  JsonWriter json(out);
  json.begin_object();
  write_head(json, status);
  json.begin_array();
  for (const StatusEntry& entry : status.files) write_entry(json, KeptEntry{entry});
  json.end_array().end_object();
  return out;
}

}  // namespace tw::git
