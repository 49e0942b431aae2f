#include "git/operations/worktree_leftovers.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "core/text.h"
#include "git/folder_check.h"
#include "git/operations/written_files.h"

namespace tw::git::operations {
namespace {

namespace fs = std::filesystem;

// The paths Git does not track: files, and folders holding nothing Git tracks, whole ("name/",
// a repository of its own among them), ignored ones too; none when Git could not tell.
std::optional<std::vector<std::string>> untracked_paths(std::string_view folder, GitRunner& git) {
  auto listed = raw_output(folder, {"ls-files", "-z", "--others", "--directory", "--no-empty-directory"}, git);
  if (!listed) return std::nullopt;
  std::vector<std::string> paths;
  for (std::string_view path : split(*listed, '\0'))
    if (!path.empty()) paths.emplace_back(path);
  return paths;
}

// Whether the folder is the top of a work tree Git reads (not a folder inside another one).
bool own_work_tree(std::string_view folder, GitRunner& git) {
  auto top = trim_git_output(run_git(git, folder, {"rev-parse", "--show-toplevel"}));
  std::error_code failed;
  const fs::path here = fs::weakly_canonical(fs::path(folder), failed);
  return top && !failed && fs::path(top.value()) == here;
}

// A version the user staged that the work tree no longer holds, to be written out beside it.
struct StagedVersion {
  std::string path;
  TreeEntry entry;
};

// What of the worktree Git cannot be shown to have written (see worktree_leftovers.h): its
// entries, in Git's order, a folder whole with a "/" at its end, and the versions staged there
// that no file holds any more.
struct Unwritten {
  std::vector<std::string> entries;
  std::vector<StagedVersion> staged;
};

// None when Git cannot tell.
std::optional<Unwritten> unwritten_entries(std::string_view folder, GitRunner& git) {
  if (!own_work_tree(folder, git)) return std::nullopt;
  // Every path where the work tree or the index may differ from HEAD, with HEAD's entry there.
  WrittenEntries head;
  if (!note_diff_entries(folder, {"diff-index", "-z", "--raw", "--no-abbrev", "--no-renames", "HEAD", "--"}, 0, head,
                         git))
    return std::nullopt;
  WrittenEntries merged;
  if (stopped_on_conflicts(folder, git) &&
      !note_diff_entries(folder,
                         {"diff-tree", "-r", "-z", "--raw", "--no-abbrev", "--no-renames", "HEAD", "AUTO_MERGE", "--"},
                         1, merged, git))
    merged.clear();
  auto others = untracked_paths(folder, git);
  if (!others) return std::nullopt;
  std::set<std::string> paths(others->begin(), others->end());
  for (const auto& [path, entries] : head) paths.insert(path);

  std::vector<std::string> unwritten;
  const auto written_at = [&](const std::string& path) {
    std::vector<TreeEntry> written;
    if (auto at = head.find(path); at != head.end()) written = at->second;
    if (auto at = merged.find(path); at != merged.end())
      written.insert(written.end(), at->second.begin(), at->second.end());
    return written;
  };
  for (const std::string& entry : paths) {
    const bool whole_folder = entry.ends_with('/');
    const std::string path = whole_folder ? entry.substr(0, entry.size() - 1) : entry;
    // A path through a link leads out of the worktree: the link itself is listed on its own.
    if (!no_link_on_the_way(folder, path)) continue;
    struct stat info {};
    if (::lstat((std::string(folder) + "/" + path).c_str(), &info) != 0) continue;
    if (whole_folder) {
      if (S_ISDIR(info.st_mode)) unwritten.push_back(entry);
      continue;
    }
    // A folder where Git had a file is listed whole as untracked; a FIFO, a socket or a device
    // holds no bytes to keep.
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) continue;
    const std::vector<TreeEntry> written = written_at(path);
    const auto gitlink = [](const TreeEntry& e) { return e.mode == "160000"; };
    if (std::any_of(written.begin(), written.end(), gitlink)) continue;
    const auto wrote = [&](const TreeEntry& e) { return holds_entry(folder, path, e, git); };
    if (std::none_of(written.begin(), written.end(), wrote)) unwritten.push_back(path);
  }
  // A version the user staged, then changed in the work tree (or removed there): the index alone
  // holds it.
  std::map<std::string, TreeEntry> staged;
  if (!staged_entries(folder, staged, git)) return std::nullopt;
  std::vector<StagedVersion> versions;
  for (const auto& [path, entry] : staged) {
    const std::vector<TreeEntry> written = written_at(path);
    const auto same = [&entry](const TreeEntry& e) { return e.mode == entry.mode && e.blob == entry.blob; };
    if (std::any_of(written.begin(), written.end(), same) || holds_entry(folder, path, entry, git)) continue;
    versions.push_back(StagedVersion{path, entry});
  }
  return Unwritten{std::move(unwritten), std::move(versions)};
}

// Everything in the folder but its ".git", a folder whole with a "/" at its end.
std::vector<std::string> everything_but_git(std::string_view folder) {
  std::vector<std::string> entries;
  std::error_code failed;
  for (auto it = fs::directory_iterator(fs::path(folder), failed); !failed && it != fs::directory_iterator();
       it.increment(failed)) {
    const std::string name = it->path().filename().string();
    if (name == ".git") continue;
    entries.push_back(it->is_directory(failed) && !it->is_symlink(failed) ? name + "/" : name);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// What an earlier abort of the same rebase, killed on the way, left in the set-aside folder:
// its files and links, by path.
std::vector<std::string> already_there(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code failed;
  for (auto it = fs::recursive_directory_iterator(folder, failed); !failed && it != fs::recursive_directory_iterator();
       it.increment(failed))
    if (!it->is_directory(failed) || it->is_symlink(failed))
      paths.push_back(it->path().lexically_relative(folder).string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Whether something lies in `folder` already where one of `entries` would go.
bool taken_in(const std::string& folder, const std::vector<std::string>& entries) {
  return std::any_of(entries.begin(), entries.end(), [&folder](const std::string& entry) {
    struct stat info {};
    const std::string path = entry.ends_with('/') ? entry.substr(0, entry.size() - 1) : entry;
    return ::lstat((folder + "/" + path).c_str(), &info) == 0;
  });
}

// Moves `entries` out of the worktree into `folder` (all of them, when Git could not tell what it
// wrote there), and names beside them what an earlier attempt left there, or in `earlier` when
// they could not go beside it; the notice, or the refusal once everything went back
// (`all_back` says whether it did).
Result<KeptLeftovers> move_entries(std::string_view worktree, const std::string& folder, const std::string& earlier,
                                   const Unwritten& unwritten, bool all_of_them, const std::string& word,
                                   bool& all_back, GitRunner& git) {
  const std::vector<std::string>& entries = unwritten.entries;
  std::vector<std::string> named = earlier.empty() ? already_there(folder) : std::vector<std::string>();
  const std::vector<std::string> named_earlier = earlier.empty() ? std::vector<std::string>() : already_there(earlier);
  const std::string before = named_earlier.empty()
                                 ? std::string()
                                 : fmt::format(" Lo que un intento anterior ya había apartado sigue en «{}» ({}).",
                                               earlier, listed(named_earlier));
  SetAside aside(std::string(worktree), folder, SetAside::Mode::MoveOrCopyAcross);
  for (const std::string& entry : entries) {
    const std::string path = entry.ends_with('/') ? entry.substr(0, entry.size() - 1) : entry;
    if (aside.move(path)) {
      named.push_back(entry);
      continue;
    }
    const std::string why = system_error(errno);
    const std::vector<std::string> left = aside.put_back();
    all_back = left.empty();
    if (all_back)
      return Err(ErrKind::Io, fmt::format("No se pudo apartar «{}» del worktree temporal del {} ({}); el worktree "
                                          "sigue en su sitio y nada ha cambiado.",
                                          entry, word, why));
    return Err(ErrKind::Io, fmt::format("No se pudo apartar «{}» del worktree temporal del {} ({}), y estos "
                                        "archivos siguen en «{}»: {}.",
                                        entry, word, why, folder, listed(left)));
  }
  // The staged versions go beside, under their own path or, where that is taken, with
  // ".preparado" after it; a failure to write one leaves what was moved where the notice says.
  std::vector<std::string> both;
  for (const StagedVersion& version : unwritten.staged) {
    int code = EEXIST;
    std::string where;
    for (int n = 0; n < 10 && code == EEXIST; ++n) {
      where = version.path + (n == 0 ? "" : n == 1 ? ".preparado" : ".preparado-" + std::to_string(n));
      code = write_entry_file(worktree, version.path, version.entry, folder + "/" + where, git);
    }
    if (code != 0) {
      all_back = aside.moved().empty();
      return Err(ErrKind::Io, fmt::format("No se pudo guardar la versión preparada de «{}» del worktree temporal del "
                                          "{} ({}); lo apartado hasta ahora sigue en «{}».",
                                          version.path, word, system_error(code), folder));
    }
    named.push_back(where);
    if (where != version.path) both.push_back(version.path);
  }
  const std::string staged_too =
      both.empty() ? std::string()
                   : fmt::format(
                         " De «{}» se guardó también la versión preparada, con «.preparado» al final del "
                         "nombre.",
                         fmt::join(both, "», «"));
  std::string notice =
      all_of_them ? fmt::format(
                        "Antes de eliminar el worktree temporal del {}, y como Git ya no podía decir qué había "
                        "escrito en él, todos sus archivos se movieron, sin borrarlos, a «{}» ({}).{}{}",
                        word, folder, listed(named), staged_too, before)
                  : fmt::format(
                        "Antes de eliminar el worktree temporal del {}, los archivos que Git no había escrito "
                        "en él se movieron, sin borrarlos, a «{}» ({}).{}{}",
                        word, folder, listed(named), staged_too, before);
  return KeptLeftovers{notice, SetAsideFiles{folder, named, notice}};
}

}  // namespace

Result<KeptLeftovers> keep_worktree_leftovers(std::string_view repo_path, std::string_view worktree,
                                              const WorktreeOwner& owner, GitRunner& git, bool* all_back) {
  if (all_back) *all_back = true;
  if (!is_folder(repo_path) || !is_folder(worktree)) return KeptLeftovers{};
  auto found = unwritten_entries(worktree, git);
  const bool told = found.has_value();
  Unwritten unwritten = told ? std::move(*found) : Unwritten{everything_but_git(worktree), {}};
  const std::vector<std::string>& entries = unwritten.entries;
  // A staged version an earlier step of the same way out already wrote there (the index stays
  // until the worktree goes) is kept already.
  if (auto mine =
          unwritten.staged.empty() ? std::nullopt : existing_set_aside_folder(repo_path, owner.operation_id, git))
    std::erase_if(unwritten.staged, [&](const StagedVersion& version) {
      for (const std::string& where : {version.path, version.path + ".preparado"})
        if (entry_file_holds(worktree, version.path, version.entry, *mine + "/" + where, git)) return true;
      return false;
    });
  if (entries.empty() && unwritten.staged.empty()) return KeptLeftovers{};
  // The folder of the operation again, unless the user wrote there again what an earlier attempt
  // moved: then a folder of this attempt's own, nothing set aside ever replaced.
  auto folder = set_aside_folder_named(repo_path, owner.operation_id, git);
  std::string earlier;
  if (folder && taken_in(*folder, entries)) earlier = *std::exchange(folder, std::nullopt);
  if (!folder) folder = new_set_aside_folder(repo_path, owner.word, git);
  if (!folder)
    return Err(ErrKind::Io, fmt::format("No se pudo crear la carpeta donde apartar los archivos del worktree temporal "
                                        "del {}; el worktree sigue en su sitio y nada ha cambiado.",
                                        owner.word));
  bool back = true;
  auto kept = move_entries(worktree, *folder, earlier, unwritten, !told, owner.word, back, git);
  if (all_back) *all_back = back;
  return kept;
}

}  // namespace tw::git::operations
