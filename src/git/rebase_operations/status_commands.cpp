// The commands that read a rebase's state and publish its result: their rows of the command
// table and the bodies they name.
#include "command/app_handle.h"
#include "command/app_paths.h"
#include "command/command.h"
#include "command/coordinator_lock.h"
#include "command/operation_places.h"
#include "git/rebase_operations/pending_rebase.h"
#include "git/rebase_operations/rebase_coordinator.h"
#include "git/rebase_operations/rebase_push.h"
#include "git/rebase_operations/rebase_store.h"

namespace tw::git {
namespace {

using enum ArgType;
using enum Mode;
using namespace rebases;

constexpr const char* kBrokenLock = "No se pudo bloquear el coordinador de rebases.";

template <class Work>
Result<Json> with_lock(const CommandContext& ctx, Work work) {
  return with_coordinator_lock<RebaseCoordinator>(ctx, kBrokenLock, work);
}

Result<Json> cmd_get_pending_rebase(const CommandContext& ctx) {
  return with_lock(ctx, [&](const std::string& data_dir) -> Result<Json> {
    auto pending = refresh_pending_rebase(data_dir, ctx.args.str("repoPath"), system_git());
    if (!pending) return pending.err();
    return pending.value() ? to_json(*pending.value()) : Json(nullptr);
  });
}

Result<Json> cmd_get_rebase_push_state(const CommandContext& ctx) {
  return with_lock(ctx, [&](const std::string& data_dir) -> Result<Json> {
    auto state =
        find_rebase_push_state(data_dir, ctx.args.str("repoPath"), ctx.args.resolved_repo("repoPath"), system_git());
    if (!state) return state.err();
    return state.value() ? to_json(*state.value()) : Json(nullptr);
  });
}

Result<Json> cmd_force_push_rebase(const CommandContext& ctx) {
  return with_lock(ctx, [&](const std::string& data_dir) -> Result<Json> {
    auto pushed =
        force_push_rebased_branch(data_dir, ctx.args.str("repoPath"), ctx.args.resolved_repo("repoPath"), system_git());
    if (!pushed) return pushed.err();
    return Json(std::move(pushed).value());
  });
}

// The check of a pending rebase settles what it finds where the repository's rebase runs: the
// record Git finished (HEAD put back on its branch, Git's state removed), a step Git left
// half done, the temporary worktree of a rebase that ended.
std::vector<GatePlace> pending_rebase_places(const CommandContext& ctx) {
  return recorded_operation_places(ctx, std::nullopt, Writes::WorkTree, Writes::WorkTree, find_rebase_operation,
                                   owned_rebase_worktree);
}

// The repository of a pending rebase may be gone, and the operation files name a repository
// by the path text as received (args.str): these rows take a repository that may be gone.
constexpr CommandDef kRows[] = {
    {"get_pending_rebase",
     AsyncPool,
     {StateNeed::RebaseCoordinator},
     {{"repoPath", GoneRepo}},
     &cmd_get_pending_rebase,
     settling(Writes::WorkTree, &pending_rebase_places)},
    {"get_rebase_push_state",
     AsyncPool,
     {StateNeed::RebaseCoordinator},
     {{"repoPath", GoneRepo}},
     &cmd_get_rebase_push_state,
     Writes::Nothing},
    {"force_push_rebase", AsyncPool, {}, {{"repoPath", GoneRepo}}, &cmd_force_push_rebase, Writes::Refs},
};

}  // namespace

std::span<const CommandDef> rebase_status_command_rows() { return kRows; }

}  // namespace tw::git
