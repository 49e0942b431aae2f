// The desktop-integration commands: their rows of the command table and the bodies they name.
#include "app/command_areas.h"
#include "core/text.h"
#include "desktop/git_environment.h"
#include "git/runner.h"

namespace tw::desktop {
namespace {

using enum Mode;

Result<Json> cmd_get_git_environment(const CommandContext&) { return to_json(probe_git_environment()); }

Result<Json> cmd_git_version(const CommandContext&) {
  auto version = git::run_git(".", {"--version"});
  if (!version) return version.err();
  return Json(trim(version.value()));
}

constexpr CommandDef kRows[] = {
    {"git_version", AsyncPool, {}, {}, &cmd_git_version},
    {"get_git_environment", AsyncPool, {}, {}, &cmd_get_git_environment},
};

}  // namespace

std::span<const CommandDef> command_rows() { return kRows; }

}  // namespace tw::desktop
