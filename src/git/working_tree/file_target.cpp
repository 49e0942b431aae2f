#include "git/working_tree/file_target.h"

#include <sys/stat.h>

#include "core/text.h"
#include "git/runner.h"
#include "git/validators.h"

namespace tw::git {
namespace {

std::string not_a_file(const std::string& path) { return "La ruta no corresponde a un archivo: «" + path + "»."; }

// Every "/"-separated component is a plain name; one trailing "/" is allowed (Git writes a
// nested repository as "name/").
bool plain_spelling(std::string_view path) {
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) return false;
  for (std::string_view part : split(path, '/'))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

enum class OnDisk { Missing, File, Folder, Repository };

OnDisk on_disk(const std::string& root, const std::string& path) {
  struct stat info {};
  std::string full = root + "/" + path;
  if (::lstat(full.c_str(), &info) != 0) return OnDisk::Missing;
  if (!S_ISDIR(info.st_mode)) return path.back() == '/' ? OnDisk::Missing : OnDisk::File;
  struct stat dot_git {};
  if (::lstat((full + "/.git").c_str(), &dot_git) == 0) return OnDisk::Repository;
  return OnDisk::Folder;
}

// Mode of the index entry at exactly this path, if any ("160000" for a submodule).
std::optional<std::string> index_mode(const std::string& root, const std::string& path, GitRunner& git) {
  auto listed = run_git(git, root, {"ls-files", "-s", "-z", "--", path});
  if (!listed) return std::nullopt;
  for (std::string_view record : split(listed.value(), '\0')) {
    std::size_t tab = record.find('\t');
    if (tab != std::string_view::npos && record.substr(tab + 1) == path) return std::string(record.substr(0, 6));
  }
  return std::nullopt;
}

// HEAD holds a file, link or submodule (not a folder) at exactly this path.
bool in_head_as_file(const std::string& root, const std::string& path, GitRunner& git) {
  auto listed = run_git(git, root, {"ls-tree", "-z", "HEAD", "--", path});
  if (!listed) return false;
  for (std::string_view record : split(listed.value(), '\0')) {
    std::size_t tab = record.find('\t');
    if (tab == std::string_view::npos || record.substr(tab + 1) != path) continue;
    auto fields = split_whitespace(record.substr(0, tab));
    return fields.size() >= 2 && fields[1] != "tree";
  }
  return false;
}

// Whether the path names one file, and whether that file is a repository of its own.
Result<bool> require_file(const std::string& root, const std::string& path, GitRunner& git) {
  if (!plain_spelling(path)) return Err(ErrKind::Validation, not_a_file(path));
  switch (on_disk(root, path)) {
    case OnDisk::File:
      return false;
    case OnDisk::Repository:
      return true;
    case OnDisk::Folder:
      if (index_mode(root, path, git) == std::optional<std::string>("160000")) return false;
      return Err(ErrKind::Validation, not_a_file(path));
    case OnDisk::Missing:
      break;
  }
  if (index_mode(root, path, git) || in_head_as_file(root, path, git)) return false;
  return Err(ErrKind::NotFound, not_a_file(path));
}

// Git's status (the runner pins rename detection to renames only and keeps it from taking
// index.lock) shows `path` as moved from `old` (staged, or in the work tree for an
// intent-to-add file), or shows `old` deleted in the work tree with nothing staged (a move
// Git has not paired yet).
bool moved_away(const std::string& root, const std::string& path, const std::string& old, GitRunner& git) {
  auto run =
      run_git(git, root,
              {"status", "--porcelain=v2", "-z", "--untracked-files=no", "--ignore-submodules=none", "--", old, path});
  if (!run) return false;
  std::vector<std::string_view> records = split(run.value(), '\0');
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::string_view record = records[i];
    if (starts_with(record, "2 ")) {
      std::string_view origin = i + 1 < records.size() ? records[++i] : std::string_view();
      auto fields = splitn(record, ' ', 10);
      if (fields.size() < 10) continue;
      bool renamed = fields[1].find('R') != std::string_view::npos;
      if (renamed && fields[9] == path && origin == old) return true;
    } else if (starts_with(record, "1 ")) {
      auto fields = splitn(record, ' ', 9);
      if (fields.size() == 9 && fields[1] == ".D" && fields[8] == old) return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> CheckedTarget::pathspecs() const {
  if (old_path) return {*old_path, file_path};
  return {file_path};
}

Result<CheckedTarget> check_file_target(const std::string& root, const FileTarget& target, GitRunner& git) {
  auto paths = collect_pathspecs(target.file_path, target.old_path);
  if (!paths) return paths.err();
  if (auto clean = refuse_nul(paths.value()); !clean) return clean.err();
  for (const std::string& path : paths.value())
    if (auto outside = validate_work_tree_path(root, path, git); !outside) return outside.err();
  CheckedTarget checked{root, target.file_path, std::nullopt, false};
  auto file = require_file(root, target.file_path, git);
  if (!file) return file.err();
  checked.nested_repository = file.value();
  if (paths.value().size() < 2) return checked;
  const std::string& old = paths.value().front();
  if (!plain_spelling(old) || on_disk(root, old) == OnDisk::Folder) return Err(ErrKind::Validation, not_a_file(old));
  if (moved_away(root, target.file_path, old, git)) checked.old_path = old;
  return checked;
}

void drop_vanished_old_path(CheckedTarget& target, GitRunner& git) {
  if (!target.old_path) return;
  struct stat info {};
  bool in_work_tree = ::lstat((target.root + "/" + *target.old_path).c_str(), &info) == 0;
  if (!in_work_tree && !index_mode(target.root, *target.old_path, git)) target.old_path.reset();
}

}  // namespace tw::git
