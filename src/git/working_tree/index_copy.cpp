/*
 * Duplicates the index under a fresh name in the index's own folder, and later either renames the
 * duplicate over the index or deletes it. A successful copy belongs to the caller, who ends it
 * with put_index_back or remove_index_copy; a copy that fails part way is unlinked here.
 */
#include "git/working_tree/index_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/text.h"
#include "git/runner.h"
#include "git/working_tree/answers.h"

namespace tw::git {
namespace {

std::string os_error() { return std::strerror(errno); }

Result<std::string> unique_name() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  if (nanos < 0) return Err(ErrKind::Other, "No se pudo leer la hora del sistema: el reloj es anterior a 1970.");
  return "tarnwick-folder-index-" + std::to_string(::getpid()) + "-" + std::to_string(nanos);
}

// Copies from the current offsets to end of file. On false, errno is still what the failing read
// or write set, and the caller builds its message from it.
bool copy_bytes(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(to, buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      // A write may take fewer bytes than asked: after 40000 of 65536, the next one sends the
      // remaining 25536.
      done += put;
    }
  }
}

}  // namespace

Result<std::string> repository_index_path(std::string_view root, GitRunner& git) {
  auto run = run_git(git, root, {"rev-parse", "--path-format=absolute", "--git-path", "index"});
  if (!run) return run.err();
  return trim(run.value());
}

Result<std::string> copy_index_beside(const std::string& index_path) {
  auto name = unique_name();
  if (!name) return name.err();
  // Keeps the slash: "/r/.git/index" gives "/r/.git/". Staying in one folder is what lets
  // put_index_back use a plain rename, which cannot cross file systems.
  std::string folder = index_path.substr(0, index_path.rfind('/') + 1);
  std::string copy = folder + name.value();
  int to = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (to < 0) return Err(ErrKind::Io, "No se pudo crear el índice temporal: " + os_error());
  int from = ::open(index_path.c_str(), O_RDONLY | O_CLOEXEC);
  bool copied = from >= 0 && copy_bytes(from, to);
  // Read before the closes below, which may overwrite errno.
  std::string failure = copied ? "" : os_error();
  if (from >= 0) ::close(from);
  // Closing can report a write error that was delayed until now; an earlier failure keeps its own
  // message.
  if (::close(to) != 0 && copied) {
    copied = false;
    failure = os_error();
  }
  if (!copied) {
    ::unlink(copy.c_str());
    return Err(ErrKind::Io, "No se pudo copiar el índice del repositorio: " + failure);
  }
  return copy;
}

Err put_index_back(const std::string& copy_path, const std::string& index_path, const Err& failure) {
  // Success consumes the copy, so nothing is left to remove.
  if (::rename(copy_path.c_str(), index_path.c_str()) == 0) return failure;
  std::string cause = os_error();
  remove_index_copy(copy_path);
  return failure.with_message(with_failed_restore(failure.message, "el índice anterior", cause));
}

void remove_index_copy(const std::string& copy_path) { ::unlink(copy_path.c_str()); }

}  // namespace tw::git
