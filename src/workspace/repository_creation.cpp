#include "workspace/repository_creation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "command/path_arguments.h"
#include "core/text.h"
#include "git/created_repository.h"
#include "git/runner.h"
#include "platform/local_files.h"
#include "workspace/file_templates.h"

namespace tw::workspace {
namespace {

namespace fs = std::filesystem;

std::string invalid_branch(const std::string& branch) { return "«" + branch + "» no es un nombre de rama válido."; }

// What this call put on disk, removed again when a later step fails: only entries it
// really created, and each folder only while nothing else has appeared in it.
class CreatedPaths {
 public:
  void folder(fs::path path) { folders_.push_back(std::move(path)); }
  void entry(fs::path path) { entries_.push_back(std::move(path)); }
  void keep() { folders_.clear(), entries_.clear(); }
  ~CreatedPaths() {
    std::error_code ignored;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) fs::remove_all(*it, ignored);
    // Deepest first; rmdir refuses a folder that is not empty.
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) ::rmdir(it->c_str());
  }

 private:
  std::vector<fs::path> folders_;
  std::vector<fs::path> entries_;
};

// The destination as one absolute path without "." or ".." parts and without a trailing
// slash, so every check below looks at the folder that will really be used.
fs::path normalised_destination(const std::string& destination) {
  fs::path path = fs::path(destination).lexically_normal();
  if (!path.has_filename() && path != path.root_path()) path = path.parent_path();
  return path;
}

// Creates `destination` and its missing parents, outermost first, noting only the folders
// that this call's mkdir made. Folders that already exist are not asked for again.
Status create_folders(const fs::path& destination, CreatedPaths& created) {
  std::vector<fs::path> missing;
  struct stat seen {};
  for (fs::path p = destination; !p.empty() && ::stat(p.c_str(), &seen) != 0; p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0777) == 0) {
      created.folder(*it);
      continue;
    }
    const int code = errno;
    struct stat info {};
    if (code == EEXIST && ::stat(it->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    return Err(ErrKind::Io, std::error_code(code == EEXIST ? ENOTDIR : code, std::system_category()).message());
  }
  return ok_status();
}

// Whether the folder has no entry at all, hidden ones included.
Result<bool> folder_is_empty(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return Err(ErrKind::Io, git::destination_read_error(ec));
  return it == fs::directory_iterator();
}

// Writes a file that must not exist yet; only a file this call created is noted.
Status write_file(const fs::path& path, std::string_view text, std::string_view name, CreatedPaths& created) {
  Status written = platform::write_new_file(path.string(), text);
  if (!written) return Err(ErrKind::Io, "No se pudo crear " + std::string(name) + ": " + written.error());
  created.entry(path);
  return ok_status();
}

}  // namespace

Status check_new_branch_name(const std::string& branch, git::GitRunner& git) {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) return Err(ErrKind::Io, "No se pudo validar el nombre de la rama: " + ec.message());
  std::string scratch = (base / "tarnwick-branch-check-XXXXXX").string();
  if (::mkdtemp(scratch.data()) == nullptr)
    return Err(ErrKind::Io,
               "No se pudo validar el nombre de la rama: " + std::error_code(errno, std::system_category()).message());
  // Git looks no further up than the scratch folder itself.
  bool valid = git::run_git(git, git::GitCall{scratch,
                                              {"check-ref-format", "--branch", branch},
                                              {{"GIT_CEILING_DIRECTORIES", base.string()}}})
                   .ok();
  fs::remove_all(scratch, ec);
  if (!valid) return Err(ErrKind::Validation, invalid_branch(branch));
  return ok_status();
}

Result<std::string> create_local_repository(const RepositoryCreation& request, git::GitRunner& git) {
  const std::string name = tw::trim(request.repository_name);
  const std::string branch = tw::trim(request.initial_branch_name);
  const std::string destination = tw::trim(request.destination);
  if (name.empty()) return Err(ErrKind::Validation, "Escribe un nombre para el repositorio.");
  if (branch.empty()) return Err(ErrKind::Validation, "Escribe un nombre para la rama inicial.");
  if (branch.front() == '-') return Err(ErrKind::Validation, invalid_branch(branch));
  if (destination.empty()) return Err(ErrKind::Validation, "Elige una carpeta para crear el repositorio.");

  std::optional<std::string_view> gitignore;
  if (request.gitignore_template) {
    auto text = gitignore_template(*request.gitignore_template);
    if (!text) return text.err();
    gitignore = text.value();
  }
  std::optional<std::string> license;
  if (request.license_template) {
    auto text = license_template(*request.license_template, request.license_year, request.copyright_holder);
    if (!text) return text.err();
    license = std::move(text).value();
  }
  Status branch_ok = check_new_branch_name(branch, git);
  if (!branch_ok) return branch_ok.err();

  if (!is_absolute_path(destination))
    return Err(ErrKind::Validation, "La carpeta destino debe indicarse con una ruta absoluta.");
  const fs::path folder = normalised_destination(destination);
  const std::string target = folder.string();
  CreatedPaths created;
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) return Err(ErrKind::Validation, "La ruta elegida ya existe y no es una carpeta.");
    auto empty = folder_is_empty(folder);
    if (!empty) return empty.err();
    if (!empty.value())
      return Err(ErrKind::Validation, "La carpeta destino debe estar vacía para crear un repositorio nuevo.");
  } else {
    Status made = create_folders(folder, created);
    if (!made) return Err(ErrKind::Io, "No se pudo crear la carpeta destino: " + made.error());
  }

  // The folder is empty or new, so whatever ".git" holds after this point is ours.
  created.entry(folder / ".git");
  auto init = git::run_git(git, target, {"init", "--initial-branch=" + branch});
  if (!init) return init.err();
  if (request.include_readme) {
    Status s = write_file(folder / "README.md", "# " + name + "\n\n", "README.md", created);
    if (!s) return s.err();
  }
  if (gitignore) {
    Status s = write_file(folder / ".gitignore", *gitignore, ".gitignore", created);
    if (!s) return s.err();
  }
  if (license) {
    Status s = write_file(folder / "LICENSE", *license, "LICENSE", created);
    if (!s) return s.err();
  }
  auto root = git::resolve_created_repository_root(target, git);
  if (root) created.keep();
  return root;
}

}  // namespace tw::workspace
