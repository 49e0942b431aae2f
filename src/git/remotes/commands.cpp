// The remote commands (listing, managing, fetching, pulling, pushing, publishing): their rows of
// the command table and the bodies they name.
//
// Every transfer runs on the blocking pool (the tag push too), so a push over a slow link
// never holds a runtime worker that other commands need; while it runs it sends
// kTransferProgressEvent events to the pages.
#include "command/answers.h"
#include "command/app_handle.h"
#include "command/command.h"
#include "git/remotes.h"
#include "git/remotes/fetch.h"
#include "git/remotes/pull.h"
#include "git/remotes/push.h"
#include "git/remotes/remote_config.h"
#include "git/remotes/transfer.h"

namespace tw::git {
namespace {

using enum ArgType;
using enum Mode;

TransferProgress progress_of(const CommandContext& ctx, std::string action) {
  AppHandle* app = &ctx.app;
  return TransferProgress([app](const Json& payload) { app->emit(kTransferProgressEvent, payload); },
                          ctx.args.repo("repoPath"), std::move(action));
}

Result<Json> cmd_list_remotes(const CommandContext& ctx) {
  auto remotes = read_remotes(ctx.args.repo("repoPath"), system_git());
  if (!remotes) return remotes.err();
  Json out = Json::array();
  for (const GitRemote& remote : remotes.value()) out.push_back(to_json(remote));
  return out;
}

Result<Json> cmd_add_remote(const CommandContext& ctx) {
  return text_answer(add_git_remote(ctx.args.repo("repoPath"), ctx.args.str("name"), ctx.args.str("url"),
                                    ctx.args.opt_str("pushUrl"), system_git()));
}

Result<Json> cmd_update_remote(const CommandContext& ctx) {
  RemoteEdit edit{ctx.args.str("oldName"), ctx.args.str("newName"), ctx.args.opt_str("fetchUrl"),
                  ctx.args.opt_str("pushUrl")};
  return text_answer(update_remote(ctx.args.repo("repoPath"), edit, system_git()));
}

Result<Json> cmd_delete_remote(const CommandContext& ctx) {
  return text_answer(delete_remote(ctx.args.repo("repoPath"), ctx.args.str("name"), system_git()));
}

Result<Json> cmd_fetch_repository(const CommandContext& ctx) {
  TransferProgress progress = progress_of(ctx, "fetch");
  return text_answer(fetch_repository(ctx.args.repo("repoPath"), progress, system_git()));
}

Result<Json> cmd_pull_repository(const CommandContext& ctx) {
  TransferProgress progress = progress_of(ctx, "pull");
  return record_answer(pull_repository(ctx.args.repo("repoPath"), progress, system_git()));
}

Result<Json> cmd_push_repository(const CommandContext& ctx) {
  TransferProgress progress = progress_of(ctx, "push");
  return text_answer(push_repository(ctx.args.repo("repoPath"), progress, system_git()));
}

Result<Json> cmd_publish_branch(const CommandContext& ctx) {
  TransferProgress progress = progress_of(ctx, "publish");
  PublishRequest request{ctx.args.str("remoteName"), ctx.args.str("branchName"), ctx.args.opt_str("upstream")};
  return text_answer(publish_branch(ctx.args.repo("repoPath"), request, progress, system_git()));
}

Result<Json> cmd_push_tag_remote(const CommandContext& ctx) {
  TransferProgress progress = progress_of(ctx, "push-tag");
  return text_answer(push_tag_remote(ctx.args.repo("repoPath"), ctx.args.str("remoteName"), ctx.args.str("tagName"),
                                     progress, system_git()));
}

constexpr CommandDef kRows[] = {
    {"list_remotes", AsyncPool, {}, {{"repoPath", Repo}}, &cmd_list_remotes, Writes::Nothing},
    {"add_remote",
     Sync,
     {},
     {{"repoPath", Repo}, {"name", String}, {"url", String}, {"pushUrl", OptString}},
     &cmd_add_remote,
     Writes::Refs},
    {"update_remote",
     Sync,
     {},
     {{"repoPath", Repo}, {"oldName", String}, {"newName", String}, {"fetchUrl", OptString}, {"pushUrl", OptString}},
     &cmd_update_remote,
     Writes::Refs},
    {"delete_remote", Sync, {}, {{"repoPath", Repo}, {"name", String}}, &cmd_delete_remote, Writes::Refs},
    {"fetch_repository", AsyncPool, {}, {{"repoPath", Repo}}, &cmd_fetch_repository, Writes::Refs},
    {"pull_repository", AsyncPool, {}, {{"repoPath", Repo}}, &cmd_pull_repository, Writes::WorkTree, Runs::WorkerWrite},
    {"push_repository", AsyncPool, {}, {{"repoPath", Repo}}, &cmd_push_repository, Writes::Refs},
    {"publish_branch",
     AsyncPool,
     {},
     {{"repoPath", Repo}, {"remoteName", String}, {"branchName", String}, {"upstream", OptString}},
     &cmd_publish_branch,
     Writes::Refs},
    {"push_tag_remote",
     AsyncTask,
     {},
     {{"repoPath", Repo}, {"remoteName", String}, {"tagName", String}},
     &cmd_push_tag_remote,
     Writes::Nothing},
};

}  // namespace

std::span<const CommandDef> remote_command_rows() { return kRows; }

}  // namespace tw::git
