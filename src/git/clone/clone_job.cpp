#include "git/clone/clone_job.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "command/path_arguments.h"
#include "git/clone/clone_folder.h"
#include "git/clone/clone_inputs.h"
#include "git/created_repository.h"

namespace tw::git {
namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return std::error_code(errno, std::system_category()); }

// An existing target folder is taken only when it has no entry at all, hidden ones included.
Status check_existing_target(const std::string& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return Err(ErrKind::Validation, "La ruta destino ya existe y no es una carpeta.");
  DIR* dir = ::opendir(target.c_str());
  if (dir == nullptr) return Err(ErrKind::Io, destination_read_error(last_error()));
  bool empty = true;
  std::error_code failure;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) failure = last_error();
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  ::closedir(dir);
  if (failure) return Err(ErrKind::Io, destination_read_error(failure));
  if (!empty)
    return Err(ErrKind::Validation, "La carpeta destino debe estar nueva o vacía para no sobrescribir archivos.");
  return ok_status();
}

// A clone inside a repository's Git folder (its ".git", a bare repository, a linked worktree's
// administrative folder) would write a work tree among Git's own files: refused whether the
// path says ".git" or Git itself recognises the folder, a bare one included.
Status check_outside_git_folder(const std::string& target, const std::string& parent, GitRunner& git) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(fs::path(target), ec);
  if (ec) resolved = fs::path(target).lexically_normal();
  const Err refused(ErrKind::Validation,
                    "La carpeta destino está dentro de la carpeta de Git de un repositorio. Elige otra carpeta.");
  for (const fs::path& part : resolved)
    if (part == ".git") return refused;
  auto inside = run_git(git, parent, {"rev-parse", "--is-inside-git-dir"});
  if (inside && trim_git_output(inside.value()) == "true") return refused;
  return ok_status();
}

// Git's text names the folder it cloned into; the user knows only the target.
Err in_target_words(Err error, const std::string& hidden, const std::string& target) {
  for (std::string* text : {&error.message, &error.detail, &error.git_stderr})
    for (std::size_t at = text->find(hidden); at != std::string::npos; at = text->find(hidden, at + target.size()))
      text->replace(at, hidden.size(), target);
  return error;
}

}  // namespace

GitArgs clone_arguments(const CloneRequest& request, const std::string& url, const std::string& target) {
  GitArgs args = {"clone"};
  // A provider's credentials answer only for its own host: submodules, which may live
  // anywhere, are never fetched with them.
  if (!request.env.empty()) args.emplace_back("--no-recurse-submodules");
  if (request.shallow) args.emplace_back("--depth=1");
  if (request.sparse) args.emplace_back("--sparse");
  args.emplace_back("--");
  args.push_back(url);
  args.push_back(target);
  return args;
}

Result<std::string> run_clone_job(const CloneRequest& request, GitRunner& git) {
  auto url = check_clone_url(request.url);
  if (!url) return url.err();
  // A local source typed from the home folder ("~/src/r.git") is that folder's path: Git itself
  // never expands "~", and the run stands in the destination's parent.
  if (url.value() == "~" || url.value().starts_with("~/")) {
    auto expanded = absolute_destination(url.value());
    if (!expanded) return Err(ErrKind::NotFound, "No se pudo localizar la carpeta personal del repositorio de origen.");
    url = std::move(expanded).value();
  }
  auto name = check_clone_folder_name(request.repository_name);
  if (!name) return name.err();
  if (request.destination.empty())
    return Err(ErrKind::Validation, "Elige la carpeta donde quieres guardar el repositorio.");
  auto destination = absolute_destination(request.destination);
  if (!destination) return destination.err();
  const fs::path target_path = fs::path(destination.value()) / name.value();
  const std::string target = target_path.string();

  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    Status taken = check_existing_target(target);
    if (!taken) return taken.err();
  }
  const std::string parent = target_path.parent_path().string();
  if (::stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return Err(ErrKind::NotFound, "La carpeta elegida no existe o no es un directorio.");
  Status outside = check_outside_git_folder(target, parent, git);
  if (!outside) return outside.err();

  // Git clones into a hidden folder of ours beside the target, renamed into place once the
  // clone is whole: a clone that fails, is stopped or is killed never leaves a folder in the
  // way of the next try (the next try removes what a killed one left).
  remove_leftover_clones(parent, name.value());
  auto folder = CloneFolder::make(parent, name.value());
  if (!folder) return folder.err();
  const std::string& hidden = folder.value().path();
  GitCall call{parent, clone_arguments(request, url.value(), hidden), request.env, std::nullopt, kCloneTimeLimit};
  auto cloned = run_git(git, call);
  if (!cloned) return in_target_words(cloned.err(), hidden, target);
  Status placed = folder.value().move_to(target);
  if (!placed) return placed.err();
  return resolve_created_repository_root(target, git);
}

}  // namespace tw::git
