#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/file_lock.h"

namespace tw::platform {

namespace {

// The lock file's descriptor, or the system's description of why it cannot be opened.
Result<int> open_lock_file(const std::string& file) {
  const std::string path = file + std::string(kLockSuffix);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Err(ErrKind::Io, std::system_category().message(errno));
  return fd;
}

// flock with `how`, retried when a signal interrupts it: 0, or the errno that stopped it.
int lock_retrying(int fd, int how) {
  while (::flock(fd, how) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

}  // namespace

Result<FileLock> FileLock::acquire(const std::string& file) {
  auto fd = open_lock_file(file);
  if (!fd) return fd.err();
  if (const int code = lock_retrying(fd.value(), LOCK_EX); code != 0) {
    ::close(fd.value());
    return Err(ErrKind::Io, std::system_category().message(code));
  }
  return FileLock(fd.value());
}

Result<std::optional<FileLock>> FileLock::try_acquire(const std::string& file) {
  auto fd = open_lock_file(file);
  if (!fd) return fd.err();
  const int code = lock_retrying(fd.value(), LOCK_EX | LOCK_NB);
  if (code == 0) return std::optional<FileLock>(FileLock(fd.value()));
  ::close(fd.value());
  if (code == EWOULDBLOCK) return std::optional<FileLock>();
  return Err(ErrKind::Io, std::system_category().message(code));
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

// Closing the only descriptor of the lock file's open description releases the lock.
FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tw::platform
