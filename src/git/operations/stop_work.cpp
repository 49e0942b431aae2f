/*
 * Finds what a user changed or staged while a Git operation stood stopped, and copies it out
 * before Git resets the work tree. Diffs against HEAD give the candidate paths, diffs from HEAD to
 * the trees Git wrote give Git's own versions, and a file or staged entry that matches none of
 * those is copied. The copies travel in a KeptStopWork: its notice goes before Git's output, or,
 * when Git refuses, the copies whose originals are still there are dropped.
 */
#include "git/operations/stop_work.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>

#include "core/text.h"
#include "git/operations/written_files.h"
#include "platform/local_files.h"

namespace tw::git::operations {
namespace {

namespace fs = std::filesystem;

bool is_gitlink(const TreeEntry& entry) { return entry.mode == "160000"; }

// The mode counts as well as the blob, so staging only an executable bit makes a different
// version.
bool same(const TreeEntry& a, const TreeEntry& b) { return a.mode == b.mode && a.blob == b.blob; }

// A path's state against HEAD, read from the index and the work tree.
struct PathState {
  std::optional<TreeEntry> staged;  // the index's entry, none for a deletion or a conflict
  bool unmerged = false;
  bool in_index_diff = false;  // the index differs from HEAD here
};

// By path, what the index holds where it differs from HEAD, with HEAD's entries noted in `head`.
bool read_index_changes(std::string_view folder, std::map<std::string, PathState>& paths, WrittenEntries& head,
                        GitRunner& git) {
  // Without rename detection each record is one header and one path, which the pairing below
  // relies on.
  auto listed =
      raw_output(folder, {"diff-index", "--cached", "-z", "--raw", "--no-abbrev", "--no-renames", "HEAD", "--"}, git);
  if (!listed) return false;
  const std::vector<std::string_view> fields = split(*listed, '\0');
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
    if (fields[i].empty() || fields[i].front() != ':') continue;
    // After the colon come HEAD's mode, the index's mode, their object names in the same order and
    // the status letter. The path is the next field; stepping over it here keeps a path that
    // starts with a colon from being read as a header.
    const std::vector<std::string_view> words = split_whitespace(fields[i].substr(1));
    const std::string path(fields[++i]);
    if (words.size() < 5 || path.empty()) continue;
    PathState& state = paths[path];
    state.in_index_diff = true;
    state.unmerged = words[4] == "U";
    // Mode 000000 marks an absent side: a newly staged file gets no HEAD entry, and a staged
    // deletion leaves `staged` empty.
    if (words[0] != "000000") head[path].push_back(TreeEntry{std::string(words[0]), std::string(words[2])});
    if (!state.unmerged && words[1] != "000000") state.staged = TreeEntry{std::string(words[1]), std::string(words[3])};
  }
  return true;
}

// The index's entry at `path` (stage 0), when it holds one.
std::optional<TreeEntry> index_entry(std::string_view folder, const std::string& path, GitRunner& git) {
  auto listed = raw_output(folder, {"ls-files", "--stage", "-z", "--", path}, git);
  if (!listed) return std::nullopt;
  for (std::string_view line : split(*listed, '\0')) {
    const std::size_t tab = line.find('\t');
    // Git takes the path as a pathspec, which may match more, as a folder matches the files in it,
    // so only the exact name counts.
    if (tab == std::string_view::npos || line.substr(tab + 1) != path) continue;
    const std::vector<std::string_view> words = split_whitespace(line.substr(0, tab));
    if (words.size() == 3 && words[2] == "0") return TreeEntry{std::string(words[0]), std::string(words[1])};
  }
  return std::nullopt;
}

// A regular file or a link at `path` of the work tree (never through a link).
bool in_work_tree(std::string_view folder, const std::string& path) {
  // lstat stops only at a link in the last part of the path and would follow one in the folders
  // before it, hence this check first.
  if (!no_link_on_the_way(folder, path)) return false;
  struct stat info {};
  if (::lstat((std::string(folder) + "/" + path).c_str(), &info) != 0) return false;
  return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
}

std::string quoted_list(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& path : paths) out += (out.empty() ? "«" : ", «") + path + "»";
  return out;
}

}  // namespace

std::optional<SetAsideFiles> KeptStopWork::files() const {
  if (!aside_) return std::nullopt;
  std::vector<std::string> paths = aside_->moved();
  for (const Staged& staged : staged_) paths.push_back(staged.where);
  if (paths.empty()) return std::nullopt;
  return SetAsideFiles{aside_->folder(), std::move(paths), notice_};
}

std::string KeptStopWork::drop(GitRunner& git) {
  if (!aside_) return std::string();
  std::vector<Staged> left;
  // put_back does not know the staged versions, so they are checked here against the index; when
  // the index cannot be read, the copy stays. They go first so that put_back can remove the
  // folders they leave empty.
  for (const Staged& staged : staged_) {
    auto now = index_entry(work_tree_, staged.path, git);
    if (now && now->blob == staged.blob)
      (void)::unlink((aside_->folder() + "/" + staged.where).c_str());
    else
      left.push_back(staged);
  }
  staged_ = std::move(left);
  std::vector<std::string> kept = aside_->put_back();
  for (const Staged& staged : staged_) kept.push_back(staged.where);
  if (kept.empty()) {
    notice_.clear();
    // From here files() answers none and a second drop does nothing.
    aside_.reset();
    return std::string();
  }
  notice_ = fmt::format("Lo que cambiaste mientras estaba detenido sigue guardado en «{}» ({}).", aside_->folder(),
                        listed(kept));
  return notice_;
}

Result<KeptStopWork> keep_stopped_work(std::string_view folder, const StoppedWork& stopped, GitRunner& git) {
  const auto unreadable = [&stopped] {
    return Err(ErrKind::Git, fmt::format("No se pudo leer lo que cambiaste mientras el {} estaba detenido; no se hizo "
                                         "nada para no perderlo.",
                                         stopped.word));
  };
  std::map<std::string, PathState> paths;
  WrittenEntries head;
  if (!read_index_changes(folder, paths, head, git)) return unreadable();
  // A reset of every tracked file takes an edit in the work tree too, staged or not.
  if (stopped.reset == WayOutReset::Hard) {
    WrittenEntries edited;
    if (!note_diff_entries(folder, {"diff-index", "-z", "--raw", "--no-abbrev", "--no-renames", "HEAD", "--"}, 0,
                           edited, git))
      return unreadable();
    for (auto& [path, entries] : edited) {
      paths.try_emplace(path);
      // A path found only by this diff is staged as in HEAD, so its `staged` stays empty and just
      // its file is weighed.
      if (head.find(path) == head.end()) head[path] = std::move(entries);
    }
  }
  if (paths.empty()) return KeptStopWork{};

  // What Git wrote there: HEAD, the target, the trees the caller names, and the conflicts' merge.
  WrittenEntries written = std::move(head);
  std::vector<std::string> trees = stopped.written_trees;
  if (stopped.target != "HEAD") trees.push_back(stopped.target);
  if (stopped_on_conflicts(folder, git)) trees.emplace_back("AUTO_MERGE");
  // Paths where a tree agrees with HEAD are not listed, but HEAD's own entry covers them. A
  // failure for AUTO_MERGE is let pass, at the cost of copying files Git may have written; for
  // another tree it is a refusal.
  for (const std::string& tree : trees)
    if (!note_diff_entries(folder,
                           {"diff-tree", "-r", "-z", "--raw", "--no-abbrev", "--no-renames", "HEAD", tree, "--"}, 1,
                           written, git) &&
        tree != "AUTO_MERGE")
      return unreadable();

  std::vector<std::string> work;
  std::vector<std::pair<std::string, TreeEntry>> staged;
  for (const auto& [path, state] : paths) {
    if (stopped.reset == WayOutReset::Merge && !state.in_index_diff) continue;
    // An empty list, as for a new file only the user staged, matches nothing, so the file is kept.
    const std::vector<TreeEntry>& by_git = written[path];
    // A submodule's entry names a commit, so there is no blob to write out.
    if (std::any_of(by_git.begin(), by_git.end(), is_gitlink)) continue;
    if (state.staged && is_gitlink(*state.staged)) continue;
    const bool there = in_work_tree(folder, path);
    const auto holds = [&](const TreeEntry& entry) { return holds_entry(folder, path, entry, git); };
    const bool keep_file = there && std::none_of(by_git.begin(), by_git.end(), holds);
    if (keep_file) work.push_back(path);
    // The staged version is written out only if neither Git's versions nor the work tree has it.
    // With A in HEAD, B staged and C in the file, C goes to `work` and B to `staged`; with B in
    // the file too, the file's copy is enough.
    if (state.staged &&
        std::none_of(by_git.begin(), by_git.end(), [&](const TreeEntry& entry) { return same(entry, *state.staged); }))
      if (!there || !holds(*state.staged)) staged.emplace_back(path, *state.staged);
  }
  if (work.empty() && staged.empty()) return KeptStopWork{};

  auto made = new_set_aside_folder(folder, stopped.word, git);
  if (!made)
    return Err(ErrKind::Io, fmt::format("No se pudo crear la carpeta donde guardar lo que cambiaste mientras el {} "
                                        "estaba detenido; no se hizo nada.",
                                        stopped.word));
  KeptStopWork kept;
  kept.work_tree_ = std::string(folder);
  kept.aside_.emplace(std::string(folder), *made, SetAside::Mode::Copy);
  // `code` is taken by value, so the system calls in drop cannot change the error reported.
  const auto refuse = [&kept, &git](const std::string& path, int code) {
    (void)kept.drop(git);
    return Err(ErrKind::Io,
               fmt::format("No se pudo guardar una copia de «{}» ({}); no se hizo nada.", path, system_error(code)));
  };
  for (const std::string& path : work)
    if (!kept.aside_->move(path)) return refuse(path, errno);
  std::vector<std::string> both;
  for (const auto& [path, entry] : staged) {
    // A path in both lists needs two names: "src/a.c" for the edited file and "src/a.c.preparado"
    // for the staged one. A staged version whose file is gone or is Git's keeps the plain name.
    const bool beside = std::find(work.begin(), work.end(), path) != work.end();
    const std::string where = beside ? path + ".preparado" : path;
    if (const int code = write_entry_file(folder, path, entry, *made + "/" + where, git); code != 0)
      return refuse(path, code);
    kept.staged_.push_back(KeptStopWork::Staged{path, where, entry.blob});
    if (beside) both.push_back(path);
  }
  // files() has a value here, since at least one list had an entry and each entry is now recorded.
  std::string notice = fmt::format(
      "Antes de {}, lo que cambiaste mientras el {} estaba detenido se guardó, sin "
      "borrarlo, en «{}» ({}).",
      stopped.way_out, stopped.word, *made, listed(kept.files()->paths));
  if (!both.empty())
    notice += fmt::format(" De {} se guardó también la versión preparada, con «.preparado» al final del nombre.",
                          quoted_list(both));
  kept.notice_ = std::move(notice);
  return kept;
}

// Call this only after Git has stopped, as drop compares the copies with what Git left.
Err refused_after_keeping(const Err& failure, KeptStopWork& kept, GitRunner& git) {
  const std::string left = kept.drop(git);
  return left.empty() ? failure : failure.with_message(failure.message + "\n" + left);
}

std::string output_after_keeping(const KeptStopWork& kept, std::string output) {
  if (kept.notice().empty()) return output;
  return output.empty() ? kept.notice() : kept.notice() + "\n" + output;
}

}  // namespace tw::git::operations
