/*
 * Opens a regular file inside a root and reads it up to a limit. Both paths are resolved to
 * canonical form before they are compared, so ".." and links are judged by where they lead. The
 * open step reports its outcome as a state, and an opened descriptor passes to the caller, who can
 * hand it to read_and_close.
 */
#include "git/worktree_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace tw::git {
namespace {

// realpath allocates the result, which is copied and freed here. It fails for a path that does not
// exist, and `out` is then left as it was.
bool canonical(const std::string& path, std::string& out) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return false;
  out = resolved;
  std::free(resolved);
  return true;
}

bool lies_under(const std::string& file, const std::string& root) {
  if (root == "/") return file.size() > 1 && file.front() == '/';
  // The slash test stops sibling folders from matching: "/a/repo2/x" begins with "/a/repo", but
  // the next character is "2". The root itself does not count as under itself.
  return file.size() > root.size() && file.compare(0, root.size(), root) == 0 && file[root.size()] == '/';
}

}  // namespace

WorktreeFile open_worktree_file(std::string_view root, std::string_view relative_path) {
  WorktreeFile result;
  std::string canonical_root, canonical_file;
  // The NUL test comes first because c_str() would end at the NUL and a shorter path would be
  // resolved.
  if (root.find('\0') != std::string_view::npos || !canonical(std::string(root), canonical_root)) {
    result.state = WorktreeOpen::RootUnusable;
    return result;
  }
  if (relative_path.find('\0') != std::string_view::npos ||
      !canonical(canonical_root + "/" + std::string(relative_path), canonical_file)) {
    result.state = WorktreeOpen::Missing;
    return result;
  }
  if (!lies_under(canonical_file, canonical_root)) {
    result.state = WorktreeOpen::Outside;
    return result;
  }
  struct stat info {};
  if (::lstat(canonical_file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    result.state = WorktreeOpen::NotRegular;
    return result;
  }
  // Set before the open, so an Unreadable result carries the size too.
  result.size = static_cast<std::uint64_t>(info.st_size);
  // O_NOFOLLOW refuses a link swapped in since the path was resolved; O_NONBLOCK keeps a
  // FIFO swapped in from blocking the open; the descriptor's own metadata is checked again.
  int fd = ::open(canonical_file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) ::close(fd);
    result.state = WorktreeOpen::Unreadable;
    return result;
  }
  result.state = WorktreeOpen::Opened;
  result.fd = fd;
  return result;
}

bool read_and_close(int fd, std::uint64_t limit, std::string& out) {
  out.clear();
  char buffer[65536];
  bool ok = true;
  while (out.size() < limit) {
    // With a limit of 100000 the first read asks for 65536 bytes and, if that is filled, the next
    // for 34464.
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, limit - out.size()));
    ssize_t got = ::read(fd, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  // After an error `out` still holds the bytes read so far, so the result must be tested before
  // using them.
  return ok;
}

}  // namespace tw::git
