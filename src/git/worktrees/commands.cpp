// The linked-worktree and clone commands: their rows of the command table and the bodies they
// name.
#include "command/answers.h"
#include "command/command.h"
#include "git/clone/clone_job.h"
#include "git/worktrees/worktree_changes.h"
#include "git/worktrees/worktree_list.h"
#include "git/worktrees/worktree_paths.h"
#include "git/worktrees/worktree_removal.h"

namespace tw::git {
namespace {

using enum ArgType;
using enum Mode;

Result<Json> cmd_list_worktrees(const CommandContext& ctx) {
  auto worktrees = read_worktrees(ctx.args.repo("repoPath"), system_git());
  if (!worktrees) return worktrees.err();
  Json out = Json::array();
  for (const GitWorktree& worktree : worktrees.value()) out.push_back(to_json(worktree));
  return out;
}

Result<Json> cmd_create_worktree(const CommandContext& ctx) {
  return text_answer(create_worktree(ctx.args.repo("repoPath"), ctx.args.str("path"), ctx.args.str("branch"),
                                     ctx.args.opt_str("startPoint"), ctx.args.flag("createBranch"), system_git()));
}

Result<Json> cmd_create_detached_worktree(const CommandContext& ctx) {
  return text_answer(create_detached_worktree(ctx.args.repo("repoPath"), ctx.args.str("path"),
                                              ctx.args.str("commitHash"), system_git()));
}

Result<Json> cmd_switch_worktree_branch(const CommandContext& ctx) {
  return text_answer(
      switch_worktree_branch(ctx.args.repo("repoPath"), ctx.args.str("path"), ctx.args.str("branch"), system_git()));
}

Result<Json> cmd_inspect_worktree_removal(const CommandContext& ctx) {
  return record_answer(inspect_worktree_removal(ctx.args.repo("repoPath"), ctx.args.str("path"), system_git()));
}

Result<Json> cmd_remove_worktree(const CommandContext& ctx) {
  return text_answer(remove_worktree(ctx.args.repo("repoPath"), ctx.args.str("path"), system_git()));
}

// A command on the linked worktree at `path` writes there, in the repository of `repoPath`.
template <Writes kWrites>
std::vector<GatePlace> named_worktree(const CommandContext& ctx) {
  return {GatePlace{ctx.args.repo("repoPath"), ctx.args.str("path"), kWrites}};
}

// A new worktree: references and Git's administrative files of the repository, and the new
// worktree taken away again when its addition fails. A location the body refuses (relative, or
// with a ".." step) is left out.
std::vector<GatePlace> new_worktree(const CommandContext& ctx) {
  const std::string& root = ctx.args.repo("repoPath");
  std::vector<GatePlace> places = {GatePlace{root, root, Writes::Refs}};
  if (auto location = check_worktree_path(ctx.args.str("path")))
    places.push_back(GatePlace{root, location.value(), Writes::Removal});
  return places;
}

Result<Json> cmd_clone_repository(const CommandContext& ctx) {
  CloneRequest request{ctx.args.str("url"),      ctx.args.str("destination"), ctx.args.str("repositoryName"),
                       ctx.args.flag("shallow"), ctx.args.flag("sparse"),     {}};
  return text_answer(run_clone_job(request, system_git()));
}

constexpr CommandDef kRows[] = {
    {"list_worktrees", AsyncPool, {}, {{"repoPath", Repo}}, &cmd_list_worktrees, Writes::Nothing},
    {"create_worktree",
     Sync,
     {},
     {{"repoPath", Repo}, {"path", String}, {"branch", String}, {"startPoint", OptString}, {"createBranch", Bool}},
     &cmd_create_worktree,
     {Writes::Refs, &new_worktree}},
    {"create_detached_worktree",
     Sync,
     {},
     {{"repoPath", Repo}, {"path", String}, {"commitHash", String}},
     &cmd_create_detached_worktree,
     {Writes::Refs, &new_worktree}},
    {"switch_worktree_branch",
     Sync,
     {},
     {{"repoPath", Repo}, {"path", String}, {"branch", String}},
     &cmd_switch_worktree_branch,
     {Writes::WorkTree, &named_worktree<Writes::WorkTree>}},
    {"inspect_worktree_removal",
     AsyncPool,
     {},
     {{"repoPath", Repo}, {"path", String}},
     &cmd_inspect_worktree_removal,
     Writes::Nothing},
    {"remove_worktree",
     Sync,
     {},
     {{"repoPath", Repo}, {"path", String}},
     &cmd_remove_worktree,
     {Writes::Removal, &named_worktree<Writes::Removal>}},
    {"clone_repository",
     AsyncPool,
     {},
     {{"url", String}, {"destination", String}, {"repositoryName", String}, {"shallow", Bool}, {"sparse", Bool}},
     &cmd_clone_repository,
     Writes::Nothing},
};

}  // namespace

std::span<const CommandDef> worktree_command_rows() { return kRows; }

}  // namespace tw::git
