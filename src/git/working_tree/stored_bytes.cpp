/*
 * Fetches a file's raw bytes, either from Git's object store or straight from disk. The index and
 * HEAD readers only build an object name and share blob_bytes, while the work-tree reader never
 * runs Git. A failed read gives no value, so an empty string means content that exists and is
 * empty.
 */
#include "git/working_tree/stored_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/text.h"
#include "git/runner.h"

namespace tw::git {

std::optional<std::string> blob_bytes(std::string_view root, const std::string& object, GitRunner& git) {
  platform::ChildOutcome run = git.run(GitCall{std::string(root), {"cat-file", "blob", object}});
  if (run.failure != platform::ChildFailure::None || run.exit_code != 0) return std::nullopt;
  return std::move(run.out);
}

std::optional<std::string> index_stage_bytes(std::string_view root, int stage, const std::string& path,
                                             GitRunner& git) {
  // Stage 2 of "a.txt" becomes ":2:a.txt", Git's syntax for an index entry.
  return blob_bytes(root, ":" + std::to_string(stage) + ":" + path, git);
}

std::optional<std::string> head_bytes(std::string_view root, const std::string& path, GitRunner& git) {
  return blob_bytes(root, "HEAD:" + path, git);
}

std::optional<std::string> work_tree_bytes(std::string_view root, const std::string& path) {
  std::string full = std::string(root) + "/" + path;
  struct stat info {};
  if (::lstat(full.c_str(), &info) != 0) return std::nullopt;
  if (S_ISLNK(info.st_mode)) {
    // The spare byte keeps the buffer non-empty when the reported size is 0, since readlink
    // rejects a zero length. It writes no terminator, so the string is built from the returned
    // count.
    std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0) + 1);
    ssize_t got = ::readlink(full.c_str(), target.data(), target.size());
    if (got < 0) return std::nullopt;
    return std::string(target.data(), static_cast<std::size_t>(got));
  }
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  // The path may have changed since lstat: a link now fails to open, and a FIFO cannot block.
  int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[1 << 16];
  bool ok = true;
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  // Bytes gathered before a read error are dropped, so a partial file is never returned as whole.
  if (!ok) return std::nullopt;
  return bytes;
}

bool is_plain_text(std::string_view bytes) {
  return bytes.find('\0') == std::string_view::npos && is_valid_utf8(bytes);
}

}  // namespace tw::git
