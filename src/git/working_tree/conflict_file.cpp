/*
 * Reads and writes the work-tree file of a conflicted path while refusing links and folders that
 * lead outside the repository. Reading and writing take the same route: check() validates the path
 * and resolves its parent folder, open_folder() opens that folder and confirms where it really is,
 * and the file is opened by bare name relative to that descriptor. Each step relies on what the
 * one before it established, so the order matters. Resolving a path on its own stops after check()
 * and opens nothing.
 */
#include "git/working_tree/conflict_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/text.h"
#include "git/validators.h"

namespace tw::git {
namespace {

constexpr const char* kThroughLink = "No se puede guardar un conflicto a través de un enlace simbólico.";

std::string os_error(int code) { return std::strerror(code); }

// Resolves links and dot segments through realpath, which needs the path to exist; a missing one
// gives an Io error with the system's text.
Result<std::string> canonical(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return Err(ErrKind::Io, os_error(errno));
  return std::string(buffer);
}

bool inside(const std::string& folder, const std::string& root) {
  // "/" already ends in the slash the next test looks for, so it needs its own case. That slash
  // keeps siblings out: with root "/srv/app", the folder "/srv/app2" has '2' at index 8 and is
  // refused.
  if (root == "/") return true;
  return folder == root || (starts_with(folder, root) && folder[root.size()] == '/');
}

// The checked, open parent folder of a conflicted file and the file's own name in it.
struct OpenFolder {
  int fd = -1;
  std::string name;
  OpenFolder() = default;
  OpenFolder(const OpenFolder&) = delete;
  // The moved-from object gives up its descriptor, so only one destructor closes it.
  OpenFolder(OpenFolder&& other) noexcept : fd(other.fd), name(std::move(other.name)) { other.fd = -1; }
  ~OpenFolder() {
    if (fd >= 0) ::close(fd);
  }
};

struct Checked {
  std::string joined;
  std::string parent;  // canonical
  std::string name;
};

Result<Checked> check(std::string_view root, std::string_view path, GitRunner& git) {
  if (auto relative = validate_relative_path(path); !relative) return relative.err();
  if (path.find('\0') != std::string_view::npos)
    return Err(ErrKind::Validation, "El archivo seleccionado no tiene una ruta válida.");
  if (auto git_folder = validate_work_tree_path(std::string(root), path, git); !git_folder) return git_folder.err();
  std::string joined = std::string(root) + "/" + std::string(path);
  auto canonical_root = canonical(std::string(root));
  if (!canonical_root)
    return Err(ErrKind::RepositoryUnavailable,
               "No se pudo localizar la raíz del repositorio: " + canonical_root.error());
  // With root "/repo" and path "src/a.txt" the name is "a.txt" and the folder "/repo/src". The
  // slash inserted when joining guarantees a match here.
  std::size_t slash = joined.find_last_of('/');
  std::string name = joined.substr(slash + 1);
  if (name.empty() || name == "." || name == "..")
    return Err(ErrKind::Validation, "La ruta del archivo no tiene un directorio válido.");
  // Only the parent is resolved: the file itself may be missing, and realpath would follow it if
  // it were a link.
  auto parent = canonical(joined.substr(0, slash));
  if (!parent)
    return Err(ErrKind::Io, "No se pudo localizar el directorio del archivo en conflicto: " + parent.error());
  if (!inside(parent.value(), canonical_root.value()))
    return Err(ErrKind::Validation, "La ruta del archivo debe permanecer dentro del repositorio.");
  struct stat info {};
  // A failed lstat is let through, since a file that does not exist can still be written.
  if (::lstat(joined.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return Err(ErrKind::Validation, kThroughLink);
  return Checked{std::move(joined), std::move(parent).value(), std::move(name)};
}

// Opens the checked folder and makes sure it is still the folder that was checked.
Result<OpenFolder> open_folder(const Checked& checked) {
  OpenFolder folder;
  // O_NOFOLLOW covers only the last component of the path; a link swapped in higher up is caught
  // by the comparison below.
  folder.fd = ::open(checked.parent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder.fd < 0)
    return Err(ErrKind::Io, "No se pudo localizar el directorio del archivo en conflicto: " + os_error(errno));
  // The /proc entry leads to the folder actually held open, so one reached through a changed path
  // no longer compares equal.
  auto opened = canonical("/proc/self/fd/" + std::to_string(folder.fd));
  if (!opened || opened.value() != checked.parent)
    return Err(ErrKind::Validation, "La ruta del archivo debe permanecer dentro del repositorio.");
  folder.name = checked.name;
  return folder;
}

}  // namespace

Result<std::string> resolve_conflict_path(std::string_view root, std::string_view path, GitRunner& git) {
  auto checked = check(root, path, git);
  if (!checked) return checked.err();
  return checked.value().joined;
}

Result<std::optional<std::string>> read_conflict_bytes(std::string_view root, std::string_view path, GitRunner& git) {
  auto checked = check(root, path, git);
  if (!checked) return checked.err();
  auto folder = open_folder(checked.value());
  if (!folder) return folder.err();
  // O_NONBLOCK keeps the open from waiting for a writer on a FIFO; the file type is then tested on
  // the descriptor itself.
  int fd = ::openat(folder.value().fd, folder.value().name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return std::optional<std::string>();
  if (fd < 0 && errno == ELOOP) return Err(ErrKind::Validation, kThroughLink);
  if (fd < 0) return Err(ErrKind::Io, "No se pudo abrir el resultado del conflicto: " + os_error(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Err(ErrKind::Io, "No se pudo abrir el resultado del conflicto: no es un archivo regular.");
  }
  std::string bytes;
  std::string failure;
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failure = os_error(errno);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (!failure.empty()) return Err(ErrKind::Io, "No se pudo leer el resultado del conflicto: " + failure);
  return std::optional<std::string>(std::move(bytes));
}

Status write_conflict_file(std::string_view root, std::string_view path, std::string_view content, GitRunner& git) {
  auto checked = check(root, path, git);
  if (!checked) return checked.err();
  auto folder = open_folder(checked.value());
  if (!folder) return folder.err();
  // There is no O_TRUNC here: the content is cut only after fstat has shown a regular file.
  int fd = ::openat(folder.value().fd, folder.value().name.c_str(),
                    O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == ELOOP) return Err(ErrKind::Validation, kThroughLink);
    return Err(ErrKind::Io, "No se pudo abrir el resultado del conflicto: " + os_error(errno));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Err(ErrKind::Io, "No se pudo abrir el resultado del conflicto: no es un archivo regular.");
  }
  std::string failure;
  if (::ftruncate(fd, 0) != 0) failure = os_error(errno);
  // write may take fewer bytes than asked, so the loop advances by what was accepted: of 10 bytes
  // with 4 taken, the next call offers 6. A failed truncation skips the loop.
  for (std::size_t done = 0; failure.empty() && done < content.size();) {
    ssize_t put = ::write(fd, content.data() + done, content.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0)
      failure = os_error(errno);
    else
      done += static_cast<std::size_t>(put);
  }
  if (failure.empty() && ::fsync(fd) != 0) failure = os_error(errno);
  // The descriptor is closed whatever happened before, and its error counts only when no earlier
  // one was recorded.
  if (::close(fd) != 0 && failure.empty()) failure = os_error(errno);
  if (!failure.empty()) return Err(ErrKind::Io, "No se pudo guardar el resultado del conflicto: " + failure);
  return ok_status();
}

}  // namespace tw::git
