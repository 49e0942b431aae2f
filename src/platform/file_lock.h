// An exclusive lock that processes sharing one of our files take before they read, change and
// write it again, so no process writes a list over another's change. The lock is an advisory
// flock on a lock file of its own ("{file}.lock"): the file itself is replaced by a rename at
// every save, so it cannot carry the lock. The kernel drops the lock when its holder exits,
// crashed or not, so a lock file left behind never blocks anyone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tw::platform {

inline constexpr std::string_view kLockSuffix = ".lock";

class FileLock {
 public:
  // Waits until this process holds the lock of `file` (creating "{file}.lock", mode 0600, when
  // missing; a link in its place is refused). The file's folder must exist. The error is the
  // operating system's description. Within one process, two holders exclude each other too.
  static Result<FileLock> acquire(const std::string& file);
  // The same without waiting: none while another holder keeps it.
  static Result<std::optional<FileLock>> try_acquire(const std::string& file);

  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace tw::platform
