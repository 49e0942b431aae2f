// The repository watcher commands: their rows of the command table and the bodies they name.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

#include "command/app_handle.h"
#include "command/command.h"
#include "core/text.h"
#include "watcher/repository_top.h"
#include "watcher/repository_watcher.h"
#include "watcher/watcher_manager.h"

namespace tw::watcher {
namespace {

using enum ArgType;
using enum Mode;

// Stops the active watcher when `path` is none or equals its path byte for byte, and waits
// for its thread. Does nothing when the manager's lock is unusable.

void stop_active_watcher(RepositoryWatcherManager& manager, const std::optional<std::string>& path) {
  std::shared_ptr<RepositoryWatcher> taken;
  {
    auto slot = manager.lock();
    if (!slot) return;
    if ((*slot)->active && (!path || *path == (*slot)->active->path())) taken = std::move((*slot)->active);
  }
  if (taken) taken->stop();
}

Result<Json> cmd_start_repository_watcher(const CommandContext& ctx) {
  auto& manager = *ctx.app.states().find<RepositoryWatcherManager>();
  std::string path = tw::trim(ctx.args.str("repoPath"));
  if (path.empty()) return Err(ErrKind::Validation, "El repositorio no tiene una ruta válida para observar.");
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return Err(ErrKind::RepositoryUnavailable,
               "El repositorio ya no está disponible para la actualización automática.");
  char canonical[PATH_MAX];
  if (::realpath(path.c_str(), canonical) == nullptr) {
    const int code = errno;
    return Err(code == ENOENT || code == ENOTDIR ? ErrKind::RepositoryUnavailable : ErrKind::Io,
               "No se pudo preparar el observador del repositorio: " + std::system_category().message(code));
  }

  // Only the top folder of a repository's work tree is watched.
  if (!is_work_tree_top(canonical))
    return Err(ErrKind::Validation, "La carpeta no es la raíz de un repositorio Git; no se puede observar.");

  stop_active_watcher(manager, std::nullopt);

  AppHandle* app = &ctx.app;
  auto started = RepositoryWatcher::start(
      path, canonical, [app](const std::string& announced) { app->emit(kRepositoryChangedEvent, Json(announced)); });
  if (!started) return started.err();
  std::shared_ptr<RepositoryWatcher> fresh = std::move(started).value();
  {
    auto slot = manager.lock();
    if (slot) {
      (*slot)->active = std::move(fresh);
      return Json(nullptr);
    }
  }
  // Nobody could ever stop a watcher that was not stored: end it here.
  fresh->stop();
  return Err(ErrKind::Io, "No se pudo guardar el observador del repositorio.");
}

Result<Json> cmd_stop_repository_watcher(const CommandContext& ctx) {
  stop_active_watcher(*ctx.app.states().find<RepositoryWatcherManager>(), ctx.args.opt_str("repoPath"));
  return Json(nullptr);
}

constexpr CommandDef kRows[] = {
    {"start_repository_watcher",
     Sync,
     {StateNeed::WatcherManager},
     {{"repoPath", String}},
     &cmd_start_repository_watcher,
     Writes::Nothing},
    {"stop_repository_watcher",
     Sync,
     {StateNeed::WatcherManager},
     {{"repoPath", OptString}},
     &cmd_stop_repository_watcher,
     Writes::Nothing},
};

}  // namespace

std::span<const CommandDef> command_rows() { return kRows; }

}  // namespace tw::watcher
