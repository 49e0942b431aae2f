#include "git/operations/set_aside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/local_files.h"

namespace tw::git::operations {
namespace {

namespace fs = std::filesystem;

// Moves `from` to `to` unless something is at `to` already.
bool move_file(const std::string& from, const std::string& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// Copies the regular file `from` into the new file `to` with its permission bits and times,
// flushed to disk; 0, or the error number with nothing left at `to`.
int copy_file(const std::string& from, const std::string& to, const struct stat& info) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (in < 0) return errno;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out < 0) {
    const int code = errno;
    ::close(in);
    return code;
  }
  int code = 0;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (n > 0 && !platform::write_all(out, std::string_view(buffer, static_cast<std::size_t>(n)))))
      code = errno;
    if (n <= 0 || code != 0) break;
  }
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  if (code == 0 && (::fchmod(out, info.st_mode & 07777) != 0 || ::futimens(out, times) != 0 || ::fsync(out) != 0))
    code = errno;
  if (::close(out) != 0 && code == 0) code = errno;
  ::close(in);
  if (code != 0) ::unlink(to.c_str());
  return code;
}

// Copies the entry at `from` (a regular file, a link, or a folder with everything in it) to
// the new path `to`; 0, or the error number with nothing left at `to`. A FIFO, a socket or a
// device holds no bytes to keep and is passed over.
int copy_entry(const std::string& from, const std::string& to) {
  struct stat info {};
  if (::lstat(from.c_str(), &info) != 0) return errno;
  if (S_ISREG(info.st_mode)) return copy_file(from, to, info);
  if (S_ISLNK(info.st_mode)) {
    std::error_code failed;
    const fs::path target = fs::read_symlink(from, failed);
    if (failed) return failed.value();
    return ::symlink(target.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  if (!S_ISDIR(info.st_mode)) return 0;
  if (::mkdir(to.c_str(), 0700) != 0) return errno;
  std::error_code failed;
  int code = 0;
  for (auto it = fs::directory_iterator(from, failed); !failed && code == 0 && it != fs::directory_iterator();
       it.increment(failed)) {
    const std::string name = it->path().filename().string();
    code = copy_entry(from + "/" + name, to + "/" + name);
  }
  if (code == 0 && failed) code = failed.value();
  if (code == 0 && ::chmod(to.c_str(), info.st_mode & 07777) != 0) code = errno;
  if (code != 0) fs::remove_all(to, failed);
  return code;
}

// Whether the regular files `a` and `b` hold the same bytes, read as they are compared.
bool same_bytes(const std::string& a, const std::string& b) {
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  if (!first || !second) return false;
  char left[64 * 1024];
  char right[64 * 1024];
  for (;;) {
    first.read(left, sizeof left);
    second.read(right, sizeof right);
    if (first.gcount() != second.gcount()) return false;
    if (std::memcmp(left, right, static_cast<std::size_t>(first.gcount())) != 0) return false;
    if (first.gcount() == 0 || !first || !second) return !first && !second && first.eof() && second.eof();
  }
}

// Whether the entries at `a` and `b` are alike: two regular files with the same bytes and
// permission bits, two links to the same place, or two folders with the same permission bits
// whose entries are alike.
bool same_entry(const std::string& a, const std::string& b) {
  struct stat one {};
  struct stat other {};
  if (::lstat(a.c_str(), &one) != 0 || ::lstat(b.c_str(), &other) != 0) return false;
  if (S_ISLNK(one.st_mode) && S_ISLNK(other.st_mode)) {
    std::error_code failed;
    const fs::path left = fs::read_symlink(a, failed);
    if (failed) return false;
    const fs::path right = fs::read_symlink(b, failed);
    return !failed && left == right;
  }
  if ((one.st_mode & 07777) != (other.st_mode & 07777)) return false;
  if (S_ISDIR(one.st_mode) && S_ISDIR(other.st_mode)) {
    // The same names, each alike.
    const auto names = [](const std::string& folder) {
      std::vector<std::string> out;
      std::error_code failed;
      for (auto it = fs::directory_iterator(folder, failed); !failed && it != fs::directory_iterator();
           it.increment(failed))
        out.push_back(it->path().filename().string());
      std::sort(out.begin(), out.end());
      return out;
    };
    const std::vector<std::string> here = names(a);
    if (here != names(b)) return false;
    return std::all_of(here.begin(), here.end(),
                       [&](const std::string& name) { return same_entry(a + "/" + name, b + "/" + name); });
  }
  if (!S_ISREG(one.st_mode) || !S_ISREG(other.st_mode)) return false;
  return one.st_size == other.st_size && same_bytes(a, b);
}

// The set-aside folder of the repository whose work tree is `folder`, made when missing.
// The path of the set-aside folders of the repository of `folder`, made when missing with `make`.
std::optional<std::string> set_aside_root(std::string_view folder, GitRunner& git, bool make = true) {
  auto common = trim_git_output(run_git(git, folder, {"rev-parse", "--path-format=absolute", "--git-common-dir"}));
  if (!common || common.value().empty() || common.value().front() != '/') return std::nullopt;
  std::string root = common.value() + "/" + kSetAsideFolder;
  if (make && ::mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) return std::nullopt;
  return root;
}

// Whether `name` may name a set-aside folder: letters, digits and "-" only.
bool plain_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

}  // namespace

std::optional<std::string> new_set_aside_folder(std::string_view folder, std::string_view prefix, GitRunner& git) {
  auto parent = set_aside_root(folder, git);
  if (!parent) return std::nullopt;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int n = 1; n < 100; ++n) {
    std::string made = *parent + "/" + std::string(prefix) + "-" + stamp + (n == 1 ? "" : "-" + std::to_string(n));
    if (::mkdir(made.c_str(), 0755) == 0) return made;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> set_aside_folder_named(std::string_view folder, std::string_view name, GitRunner& git) {
  if (!plain_name(name)) return std::nullopt;
  auto parent = set_aside_root(folder, git);
  if (!parent) return std::nullopt;
  std::string made = *parent + "/" + std::string(name);
  if (::mkdir(made.c_str(), 0755) != 0 && errno != EEXIST) return std::nullopt;
  struct stat info {};
  if (::lstat(made.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return made;
}

std::optional<std::string> existing_set_aside_folder(std::string_view folder, std::string_view name, GitRunner& git) {
  if (!plain_name(name)) return std::nullopt;
  auto parent = set_aside_root(folder, git, false);
  if (!parent) return std::nullopt;
  std::string named = *parent + "/" + std::string(name);
  struct stat info {};
  if (::lstat(named.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return named;
}

bool SetAside::move(const std::string& path) {
  const std::string from = work_tree_ + "/" + path;
  const std::string to = folder_ + "/" + path;
  std::error_code failed;
  fs::create_directories(fs::path(to).parent_path(), failed);
  if (failed) {
    errno = failed.value();
    return false;
  }
  const bool copy = mode_ == Mode::Copy;
  bool copied = copy;
  if (copy || !move_file(from, to)) {
    if (!copy && (errno != EXDEV || mode_ != Mode::MoveOrCopyAcross)) return false;
    if (const int code = copy_entry(from, to); code != 0) {
      errno = code;
      return false;
    }
    copied = true;
  }
  entries_.push_back(Entry{path, copied, copy});
  moved_.push_back(path);
  return true;
}

std::vector<std::string> SetAside::put_back() {
  std::vector<Entry> kept;
  for (const Entry& entry : entries_) {
    const std::string original = work_tree_ + "/" + entry.path;
    const std::string aside = folder_ + "/" + entry.path;
    if (entry.copied) {
      // The copy goes only while its original is still where it was (with the bytes copied,
      // where Git may have changed it since).
      struct stat info {};
      std::error_code ignored;
      const bool in_place = entry.compare ? same_entry(original, aside) : ::lstat(original.c_str(), &info) == 0;
      if (in_place)
        fs::remove_all(aside, ignored);
      else
        kept.push_back(entry);
      continue;
    }
    if (!move_file(aside, original)) kept.push_back(entry);
  }
  entries_ = kept;
  moved_.clear();
  for (const Entry& entry : entries_) moved_.push_back(entry.path);
  remove_empty_folders(moved_.empty());
  return moved_;
}

void SetAside::remove_empty_folders(bool whole) {
  // Deepest first: only folders left empty go.
  std::vector<std::string> folders;
  std::error_code failed;
  for (auto it = fs::recursive_directory_iterator(folder_, failed); !failed && it != fs::recursive_directory_iterator();
       it.increment(failed))
    if (it->is_directory(failed) && !it->is_symlink(failed)) folders.push_back(it->path().string());
  std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) { return a > b; });
  for (const std::string& empty : folders) (void)::rmdir(empty.c_str());
  if (!whole) return;
  (void)::rmdir(folder_.c_str());
  // The folder of all such folders goes too when nothing else was ever set aside there.
  (void)::rmdir(fs::path(folder_).parent_path().c_str());
}

Json to_json(const SetAsideFiles& files) {
  Json paths = Json::array();
  for (const std::string& path : files.paths) paths.push_back(path);
  return Json{{"folder", files.folder}, {"files", std::move(paths)}, {"notice", files.notice}};
}

std::string joined_notice(std::string notice, std::string_view more) {
  if (more.empty()) return notice;
  if (notice.empty()) return std::string(more);
  return notice + " " + std::string(more);
}

std::optional<SetAsideFiles> both_set_aside(std::optional<SetAsideFiles> first, std::optional<SetAsideFiles> second) {
  if (!first) return second;
  if (second) first->notice = joined_notice(std::move(first->notice), second->notice);
  return first;
}

std::string listed(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& path : paths) out += (out.empty() ? "" : ", ") + path;
  return out;
}

std::string system_error(int code) { return std::error_code(code, std::system_category()).message(); }

}  // namespace tw::git::operations
