#include "app/repository_roots.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

#include "core/text.h"
#include "git/validators.h"

namespace tw {
namespace {

// Which file system object a path named when it was looked at.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> identity_of(const std::string& path, bool follow, mode_t type) {
  struct stat info {};
  const int rc = follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  if (rc != 0 || (info.st_mode & S_IFMT) != type) return std::nullopt;
  return Identity{info.st_dev, info.st_ino};
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::optional<std::string> real_path(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string out(resolved);
  ::free(resolved);
  return out;
}

// The folder named on the first line of `file` after `prefix`, relative to `base`.
std::optional<std::string> folder_named_in(const std::string& file, std::string_view prefix, const std::string& base) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || !line.starts_with(prefix)) return std::nullopt;
  std::string dir = trim(std::string_view(line).substr(prefix.size()));
  if (dir.empty()) return std::nullopt;
  return dir.front() == '/' ? dir : base + "/" + dir;
}

// The repository folder a ".git" file points to ("gitdir: <path>"), relative to `root`.
std::optional<std::string> linked_git_dir(const std::string& root) {
  return folder_named_in(root + "/.git", "gitdir: ", root);
}

// What a resolution rests on. It still holds while the argument's folder and the root are
// the same folders at the same real places, the root's ".git" entry is the same one (and
// what it leads to still looks like a repository), and no folder between them has gained
// a ".git" entry of its own.
struct Remembered {
  std::string text;
  std::string root;
  std::string real_folder;
  Identity folder;
  Identity root_folder;
  Identity git_entry;
  bool git_is_file = false;
  Identity linked_dir;
  std::vector<std::string> between;  // folders from the argument up to the root, root excluded
};

// A repository folder has its own HEAD; the objects and references are its own too, or,
// for a linked work tree's folder, those of the repository its "commondir" names.
bool git_dir_looks_alive(const std::string& dir) {
  if (!identity_of(dir + "/HEAD", true, S_IFREG)) return false;
  const std::string common = folder_named_in(dir + "/commondir", "", dir).value_or(dir);
  return identity_of(common + "/objects", true, S_IFDIR) && identity_of(common + "/refs", true, S_IFDIR);
}

// Takes the picture of a fresh resolution; nothing when it cannot be checked later.
std::optional<Remembered> picture(std::string_view text, const std::string& root) {
  Remembered r;
  r.text = std::string(text);
  r.root = root;
  auto real_folder = real_path(r.text);
  auto real_root = real_path(root);
  if (!real_folder || !real_root) return std::nullopt;
  r.real_folder = *real_folder;
  // A root that is not an ancestor of the folder (a work tree set elsewhere) is not kept.
  if (r.real_folder != *real_root && !r.real_folder.starts_with(*real_root + "/")) return std::nullopt;
  auto folder = identity_of(r.text, true, S_IFDIR);
  auto root_folder = identity_of(root, true, S_IFDIR);
  if (!folder || !root_folder) return std::nullopt;
  r.folder = *folder;
  r.root_folder = *root_folder;
  const std::string git = root + "/.git";
  if (auto dir = identity_of(git, false, S_IFDIR)) {
    r.git_entry = *dir;
  } else if (auto file = identity_of(git, false, S_IFREG)) {
    r.git_entry = *file;
    r.git_is_file = true;
    auto linked = linked_git_dir(root);
    if (!linked) return std::nullopt;
    auto linked_id = identity_of(*linked, true, S_IFDIR);
    if (!linked_id) return std::nullopt;
    r.linked_dir = *linked_id;
  } else {
    return std::nullopt;
  }
  for (std::string at = r.real_folder; at != *real_root;) {
    r.between.push_back(at);
    at = at.substr(0, at.rfind('/'));
  }
  return r;
}

bool still_holds(const Remembered& r) {
  if (identity_of(r.text, true, S_IFDIR) != r.folder) return false;
  if (identity_of(r.root, true, S_IFDIR) != r.root_folder) return false;
  if (real_path(r.text) != r.real_folder) return false;
  const std::string git = r.root + "/.git";
  if (identity_of(git, false, r.git_is_file ? S_IFREG : S_IFDIR) != r.git_entry) return false;
  if (r.git_is_file) {
    auto linked = linked_git_dir(r.root);
    if (!linked || identity_of(*linked, true, S_IFDIR) != r.linked_dir || !git_dir_looks_alive(*linked)) return false;
  } else if (!git_dir_looks_alive(git)) {
    return false;
  }
  for (const std::string& folder : r.between)
    if (exists(folder + "/.git")) return false;
  return true;
}

class RootMemory {
 public:
  std::optional<std::string> find(std::string_view text) {
    std::optional<Remembered> found;
    {
      std::lock_guard lock(mutex_);
      for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->text == text) {
          found = *it;
          entries_.erase(it);
          break;
        }
    }
    if (!found || !still_holds(*found)) return std::nullopt;
    std::string root = found->root;
    keep(std::move(*found));
    return root;
  }

  std::size_t size() {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

  void keep(Remembered r) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->text == r.text) {
        entries_.erase(it);
        break;
      }
    entries_.push_back(std::move(r));
    while (entries_.size() > kRememberedRepositoryRoots) entries_.pop_front();
  }

 private:
  std::mutex mutex_;
  std::deque<Remembered> entries_;  // oldest use first
};

RootMemory& memory() {
  static RootMemory shared;
  return shared;
}

}  // namespace

Result<std::string> resolve_repository_argument(std::string_view text, git::GitRunner& git) {
  if (text.find('\0') == std::string_view::npos)
    if (auto root = memory().find(text)) return *root;
  auto root = git::resolve_repository_root(text, git);
  if (!root) return root;
  if (auto kept = picture(text, root.value())) memory().keep(std::move(*kept));
  return root;
}

std::size_t remembered_repository_roots() { return memory().size(); }

}  // namespace tw
