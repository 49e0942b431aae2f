#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/replace_executable.h"

namespace tw::platform {
namespace {

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

Err failure(const char* what) {
  return Err(ErrKind::Io, fmt::format("No se pudo instalar la actualización: {} ({}).", what, std::strerror(errno)));
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

Status replace_executable(const std::string& path, std::string_view contents) {
  if (path.empty() || path[0] != '/') return Err(ErrKind::Validation, "La ruta del ejecutable no es absoluta.");
  struct stat current {};
  if (::lstat(path.c_str(), &current) != 0) return failure("no se encontró el ejecutable actual");
  if (!S_ISREG(current.st_mode)) return Err(ErrKind::Validation, "El ejecutable actual no es un archivo normal.");

  const std::string folder = folder_of(path);
  std::string pattern = folder + "/.tarnwick-update-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return failure("no se pudo crear el archivo temporal");
  const std::string temp(name.data());

  auto abandon = [&](const char* what) {
    Err e = failure(what);
    ::close(fd);
    ::unlink(temp.c_str());
    return e;
  };
  if (!write_all(fd, contents)) return abandon("no se pudo escribir el archivo nuevo");
  if (::fchmod(fd, current.st_mode & 07777) != 0) return abandon("no se pudieron copiar los permisos");
  if (::fsync(fd) != 0) return abandon("no se pudo guardar el archivo nuevo en disco");
  if (::close(fd) != 0) {
    Err e = failure("no se pudo cerrar el archivo nuevo");
    ::unlink(temp.c_str());
    return e;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    Err e = failure("no se pudo reemplazar el ejecutable");
    ::unlink(temp.c_str());
    return e;
  }
  // The rename itself reaches the disk with the folder's entry.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return Unit{};
}

Result<std::string> running_executable() {
  // A link as long as the buffer may have been cut short: read it again into a larger one.
  std::string path;
  for (std::vector<char> buffer(4096); path.empty() && buffer.size() <= 65536; buffer.resize(buffer.size() * 4)) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0) break;
    if (static_cast<std::size_t>(n) < buffer.size()) path.assign(buffer.data(), static_cast<std::size_t>(n));
  }
  if (path.empty()) return Err(ErrKind::NotFound, "No se pudo localizar el ejecutable de Tarnwick.");
  constexpr std::string_view deleted = " (deleted)";
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  return path;
}

}  // namespace tw::platform
