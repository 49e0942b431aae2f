#include "platform/local_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

namespace tw::platform {
namespace {

// A failed read or write of one of our files, in the operating system's words.
Err io_error(int code) { return Err(ErrKind::Io, std::system_category().message(code)); }

}  // namespace

Status write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error(errno);
    }
    contents.remove_prefix(static_cast<std::size_t>(n));
  }
  return ok_status();
}

std::string parent_folder(const std::string& file) {
  auto slash = file.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return file.substr(0, slash);
}

Status ensure_private_folder(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return ok_status();
    return io_error(ENOTDIR);
  }
  const std::string parent = parent_folder(folder);
  if (parent != folder && parent != "." && parent != "/") {
    Status up = ensure_private_folder(parent);
    if (!up) return up;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return io_error(errno);
  return ok_status();
}

Result<std::string> read_whole_file(const std::string& path, WholeRead how) {
  // Non-blocking, so that opening a FIFO never waits for a writer; the file is checked to be a
  // regular one before a byte is read.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (how.follow_link ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    const int code = errno;
    struct stat link {};
    if (code == ELOOP && !how.follow_link && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      return Err(ErrKind::Io, "es un enlace simbólico, no un archivo regular");
    return io_error(code);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int code = errno;
    ::close(fd);
    return io_error(code);
  }
  const auto too_long = [&] {
    ::close(fd);
    return Err(ErrKind::Io, "ocupa más de " + std::to_string(how.max_bytes >> 20) +
                                " MiB, más que cualquier archivo que escriba Tarnwick");
  };
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    // A folder is told as the system tells it, as a blocking read of it would have.
    if (S_ISDIR(info.st_mode)) return io_error(EISDIR);
    return Err(ErrKind::Io, "no es un archivo regular");
  }
  if (static_cast<std::uint64_t>(info.st_size) > how.max_bytes) return too_long();
  std::string out;
  out.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      return io_error(code);
    }
    if (n == 0) break;
    // A file that grows while it is read is held to the same bound.
    if (static_cast<std::size_t>(n) > how.max_bytes - out.size()) return too_long();
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

bool file_holds(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info {};
  bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<std::uint64_t>(info.st_size) == static_cast<std::uint64_t>(bytes.size());
  char buffer[64 * 1024];
  while (same) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The end of the file (or a failed read) must come where the bytes end.
      same = n == 0 && bytes.empty();
      break;
    }
    const auto got = static_cast<std::size_t>(n);
    same = got <= bytes.size() && std::string_view(buffer, got) == bytes.substr(0, got);
    bytes.remove_prefix(same ? got : 0);
  }
  ::close(fd);
  return same;
}

namespace {

// Writes the contents to a new temporary file beside `path` and flushes it; its name.
Result<std::string> write_temporary_beside(const std::string& path, std::string_view contents) {
  std::string temp = path + std::string(kTemporarySuffix) + "XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return io_error(errno);
  Status written = write_all(fd, contents);
  if (written && ::fsync(fd) != 0) written = io_error(errno);
  if (::close(fd) != 0 && written) written = io_error(errno);
  if (!written) {
    ::unlink(temp.c_str());
    return written.err();
  }
  return temp;
}

// Makes a change of the folder's entries durable.
void sync_folder(const std::string& path) {
  int dir = ::open(parent_folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

Status replace_file_atomically(const std::string& path, std::string_view contents) {
  auto temp = write_temporary_beside(path, contents);
  if (!temp) return temp.err();
  if (::rename(temp.value().c_str(), path.c_str()) != 0) {
    int code = errno;
    ::unlink(temp.value().c_str());
    return io_error(code);
  }
  sync_folder(path);
  return ok_status();
}

Status create_file_atomically(const std::string& path, std::string_view contents) {
  auto temp = write_temporary_beside(path, contents);
  if (!temp) return temp.err();
  // Unlike rename, link never replaces a file that is already there.
  Status linked = ::link(temp.value().c_str(), path.c_str()) == 0 ? ok_status() : Status(io_error(errno));
  ::unlink(temp.value().c_str());
  if (linked) sync_folder(path);
  return linked;
}

Status write_new_file(const std::string& path, std::string_view contents) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return io_error(errno);
  Status written = write_all(fd, contents);
  if (::close(fd) != 0 && written) written = io_error(errno);
  // The file is new, so a partly written one is removed again.
  if (!written) ::unlink(path.c_str());
  return written;
}

}  // namespace tw::platform
