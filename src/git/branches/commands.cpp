// The branch and tag commands: their rows of the command table and the bodies they name.
#include "background/keyed_turn.h"
#include "command/answers.h"
#include "command/app_handle.h"
#include "command/app_paths.h"
#include "command/command.h"
#include "git/branches/branch_lists.h"
#include "git/branches/branch_operations.h"
#include "git/branches/tags.h"
#include "git/runner.h"

namespace tw::git {
namespace {

using enum ArgType;
using enum Mode;

// A switch answers as it always has; the text of a hook that failed after HEAD had moved
// reaches the pages as kSwitchHookNoticeEvent, sent before the answer.
Result<Json> switch_answer(const CommandContext& ctx, std::string_view branch, Result<SwitchOutcome> outcome,
                           bool with_text) {
  if (!outcome) return outcome.err();
  if (outcome.value().hook_notice) {
    Json payload = Json::object();
    payload["repoPath"] = ctx.args.str("repoPath");
    payload["branch"] = std::string(branch);
    payload["message"] = *outcome.value().hook_notice;
    ctx.app.emit(kSwitchHookNoticeEvent, payload);
  }
  if (!with_text) return Json(nullptr);
  return Json(std::move(outcome.value().output));
}

Result<Json> cmd_list_branches(const CommandContext& ctx) {
  return list_answer(list_local_branches(ctx.args.repo("repoPath"), system_git()));
}

Result<Json> cmd_list_remote_branches(const CommandContext& ctx) {
  return list_answer(list_remote_branches(ctx.args.repo("repoPath"), system_git()));
}

Result<Json> cmd_create_branch(const CommandContext& ctx) {
  const std::string& name = ctx.args.str("name");
  return switch_answer(
      ctx, name, create_branch(ctx.args.repo("repoPath"), name, ctx.args.opt_str("startPoint"), system_git()), false);
}

Result<Json> cmd_rename_branch(const CommandContext& ctx) {
  auto data_dir = app_data_dir();
  if (!data_dir) return data_dir.err();
  return null_answer(rename_branch(data_dir.value(), ctx.args.str("repoPath"), ctx.args.repo("repoPath"),
                                   ctx.args.str("currentName"), ctx.args.str("newName"), system_git()));
}

Result<Json> cmd_checkout_branch(const CommandContext& ctx) {
  const std::string& name = ctx.args.str("name");
  return switch_answer(ctx, name, checkout_branch(ctx.args.repo("repoPath"), name, system_git()), false);
}

Result<Json> cmd_checkout_remote_branch(const CommandContext& ctx) {
  const std::string& remote_branch = ctx.args.str("remoteBranch");
  std::string branch = remote_branch.substr(remote_branch.find('/') + 1);
  return switch_answer(ctx, branch, checkout_remote_branch(ctx.args.repo("repoPath"), remote_branch, system_git()),
                       true);
}

Result<Json> cmd_delete_branch(const CommandContext& ctx) {
  auto data_dir = app_data_dir();
  if (!data_dir) return data_dir.err();
  return null_answer(delete_branch(data_dir.value(), ctx.args.str("repoPath"), ctx.args.repo("repoPath"),
                                   ctx.args.str("name"), system_git()));
}

Result<Json> cmd_set_branch_upstream(const CommandContext& ctx) {
  return text_answer(set_branch_upstream(ctx.args.repo("repoPath"), ctx.args.str("branchName"),
                                         ctx.args.str("upstream"), system_git()));
}

Result<Json> cmd_delete_remote_branch(const CommandContext& ctx) {
  // The push changes only the remote and its tracking ref: local writes go on meanwhile.
  OutOfTurn network;
  return text_answer(delete_remote_branch(ctx.args.repo("repoPath"), ctx.args.str("remoteName"),
                                          ctx.args.str("branchName"), system_git()));
}

Result<Json> cmd_list_tags(const CommandContext& ctx) {
  return list_answer(list_tags(ctx.args.repo("repoPath"), system_git()));
}

Result<Json> cmd_create_tag(const CommandContext& ctx) {
  return text_answer(create_tag(ctx.args.repo("repoPath"), ctx.args.str("name"), ctx.args.str("message"),
                                ctx.args.str("targetCommitHash"), ctx.args.flag("annotated"), system_git()));
}

Result<Json> cmd_delete_tag(const CommandContext& ctx) {
  return text_answer(delete_tag(ctx.args.repo("repoPath"), ctx.args.str("name"), system_git()));
}

Result<Json> cmd_resolve_tag_target(const CommandContext& ctx) {
  return record_answer(resolve_tag_target(ctx.args.repo("repoPath"), ctx.args.opt_str("branchName"), system_git()));
}

Result<Json> cmd_resolve_commit_tag_target(const CommandContext& ctx) {
  return record_answer(resolve_commit_tag_target(ctx.args.repo("repoPath"), ctx.args.str("commitHash"), system_git()));
}

constexpr CommandDef kRows[] = {
    {"list_branches", AsyncPool, {}, {{"repoPath", Repo}}, &cmd_list_branches, Writes::Nothing},
    {"list_remote_branches", AsyncPool, {}, {{"repoPath", Repo}}, &cmd_list_remote_branches, Writes::Nothing},
    // Switches to the branch it creates, whose start point may be another commit.
    {"create_branch",
     Sync,
     {},
     {{"repoPath", Repo}, {"name", String}, {"startPoint", OptString}},
     &cmd_create_branch,
     Writes::WorkTree},
    {"rename_branch",
     Sync,
     {},
     {{"repoPath", Repo}, {"currentName", String}, {"newName", String}},
     &cmd_rename_branch,
     Writes::Refs},
    {"checkout_branch", Sync, {}, {{"repoPath", Repo}, {"name", String}}, &cmd_checkout_branch, Writes::WorkTree},
    {"checkout_remote_branch",
     Sync,
     {},
     {{"repoPath", Repo}, {"remoteBranch", String}},
     &cmd_checkout_remote_branch,
     Writes::WorkTree},
    {"delete_branch", Sync, {}, {{"repoPath", Repo}, {"name", String}}, &cmd_delete_branch, Writes::Refs},
    {"set_branch_upstream",
     Sync,
     {},
     {{"repoPath", Repo}, {"branchName", String}, {"upstream", String}},
     &cmd_set_branch_upstream,
     Writes::Refs},
    {"delete_remote_branch",
     Sync,
     {},
     {{"repoPath", Repo}, {"remoteName", String}, {"branchName", String}},
     &cmd_delete_remote_branch,
     Writes::Refs},
    {"list_tags", AsyncPool, {}, {{"repoPath", Repo}}, &cmd_list_tags, Writes::Nothing},
    {"create_tag",
     Sync,
     {},
     {{"repoPath", Repo}, {"name", String}, {"message", String}, {"targetCommitHash", String}, {"annotated", Bool}},
     &cmd_create_tag,
     Writes::Refs},
    {"delete_tag", Sync, {}, {{"repoPath", Repo}, {"name", String}}, &cmd_delete_tag, Writes::Refs},
    {"resolve_tag_target",
     AsyncPool,
     {},
     {{"repoPath", Repo}, {"branchName", OptString}},
     &cmd_resolve_tag_target,
     Writes::Nothing},
    {"resolve_commit_tag_target",
     AsyncPool,
     {},
     {{"repoPath", Repo}, {"commitHash", String}},
     &cmd_resolve_commit_tag_target,
     Writes::Nothing},
};

}  // namespace

std::span<const CommandDef> branch_command_rows() { return kRows; }

}  // namespace tw::git
