#include "git/clone/clone_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

namespace tw::git {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMarker = ".tarnwick-clone-";
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kSuffixLength = 6;

std::string prefix_of(const std::string& name) { return "." + name + std::string(kMarker); }

bool is_own_name(std::string_view entry, const std::string& name) {
  const std::string prefix = prefix_of(name);
  if (entry.size() != prefix.size() + kSuffixLength || !entry.starts_with(prefix)) return false;
  return entry.substr(prefix.size()).find_first_not_of(kLetters) == std::string_view::npos;
}

std::string random_suffix() {
  std::random_device source;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i) suffix.push_back(kLetters[pick(source)]);
  return suffix;
}

// The folder opened and locked without waiting; -1 when it is a link, not a folder, or locked.
int lock_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// What a clone of ours leaves: nothing yet, or Git's folder among what it checked out.
bool holds_only_a_clone(const std::string& folder) {
  std::error_code error;
  if (fs::is_empty(folder, error) && !error) return true;
  struct stat info {};
  return ::lstat((folder + "/.git").c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

Result<CloneFolder> CloneFolder::make(const std::string& parent, const std::string& name) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string path = (fs::path(parent) / (prefix_of(name) + random_suffix())).string();
    if (::mkdir(path.c_str(), 0777) != 0) {
      if (errno == EEXIST) continue;
      return Err(ErrKind::Io, "No se pudo preparar la carpeta del clon: " +
                                  std::error_code(errno, std::system_category()).message());
    }
    int fd = lock_folder(path);
    if (fd < 0) {
      ::rmdir(path.c_str());
      return Err(ErrKind::Io, "No se pudo preparar la carpeta del clon.");
    }
    return CloneFolder(std::move(path), fd);
  }
  return Err(ErrKind::Io, "No se pudo preparar la carpeta del clon.");
}

CloneFolder::CloneFolder(CloneFolder&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), moved_(other.moved_) {
  other.fd_ = -1;
  other.moved_ = true;
}

CloneFolder::~CloneFolder() {
  if (!moved_) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  if (fd_ >= 0) ::close(fd_);
}

Status CloneFolder::move_to(const std::string& target) {
  int done = ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  // An empty folder the user chose is replaced; one that is no longer empty is not.
  if (done != 0 && errno == EEXIST) done = ::rename(path_.c_str(), target.c_str());
  if (done != 0)
    return Err(ErrKind::Io,
               "No se pudo dejar el clon en su carpeta: " + std::error_code(errno, std::system_category()).message());
  moved_ = true;
  return ok_status();
}

void remove_leftover_clones(const std::string& parent, const std::string& name) {
  DIR* dir = ::opendir(parent.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> found;
  while (const dirent* entry = ::readdir(dir))
    if (is_own_name(entry->d_name, name)) found.emplace_back(entry->d_name);
  ::closedir(dir);
  for (const std::string& entry : found) {
    const std::string folder = (fs::path(parent) / entry).string();
    const int fd = lock_folder(folder);
    if (fd < 0) continue;
    if (holds_only_a_clone(folder)) {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
    ::close(fd);
  }
}

}  // namespace tw::git
