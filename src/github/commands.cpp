// The GitHub commands: sign-in, account, repositories, organisations, branches, forks and creation.
#include "command/app_handle.h"
#include "command/command.h"
#include "github/auth_state.h"
#include "github/create_repository.h"
#include "github/fork.h"
#include "github/listings.h"
#include "github/sign_in.h"

namespace tw::github {
namespace {

using enum ArgType;
using enum Mode;

// The public API, the system's secret store and clock.
const GitHubApi& public_api() {
  static const GitHubApi api;
  return api;
}

GitHubAuthState& auth_state(const CommandContext& ctx) { return *ctx.app.states().find<GitHubAuthState>(); }

Result<Json> cmd_auth_begin(const CommandContext& ctx) {
  return begin_github_sign_in(auth_state(ctx), ctx.args.str("flowId"));
}

Result<Json> cmd_auth_poll(const CommandContext& ctx) {
  return poll_github_sign_in(auth_state(ctx), public_api(), ctx.args.str("flowId"));
}

Result<Json> cmd_auth_cancel(const CommandContext& ctx) {
  return cancel_github_sign_in(auth_state(ctx), ctx.args.str("flowId"));
}

Result<Json> cmd_auth_status(const CommandContext&) { return github_auth_status(public_api()); }

Result<Json> cmd_disconnect(const CommandContext& ctx) { return disconnect_github(auth_state(ctx), public_api()); }

Result<Json> cmd_list_repositories(const CommandContext&) { return list_repositories(public_api()); }

Result<Json> cmd_list_organizations(const CommandContext&) { return list_organizations(public_api()); }

Result<Json> cmd_list_branches(const CommandContext& ctx) {
  return list_branches(public_api(), ctx.args.str("owner"), ctx.args.str("repository"));
}

Result<Json> cmd_get_repository(const CommandContext& ctx) {
  return get_repository(public_api(), ctx.args.str("owner"), ctx.args.str("repository"));
}

Result<Json> cmd_fork_repository(const CommandContext& ctx) {
  return fork_repository(public_api(), ctx.args.str("owner"), ctx.args.str("repository"),
                         ctx.args.opt_str("organization"));
}

Result<Json> cmd_create_repository(const CommandContext& ctx) {
  CreateRepositoryArgs args{ctx.args.str("name"),
                            ctx.args.str("description"),
                            ctx.args.flag("isPrivate"),
                            ctx.args.flag("initializeReadme"),
                            ctx.args.opt_str("gitignoreTemplate"),
                            ctx.args.opt_str("licenseTemplate")};
  return create_repository(public_api(), args);
}

Result<Json> cmd_list_repository_creation_options(const CommandContext&) {
  return list_repository_creation_options(public_api());
}

constexpr StateNeed kAuth = StateNeed::GitHubAuthState;

constexpr CommandDef kRows[] = {
    {"github_auth_begin", AsyncTask, {kAuth}, {{"flowId", String}}, &cmd_auth_begin, Writes::Nothing},
    {"github_auth_poll", AsyncTask, {kAuth}, {{"flowId", String}}, &cmd_auth_poll, Writes::Nothing},
    {"github_auth_cancel", Sync, {kAuth}, {{"flowId", String}}, &cmd_auth_cancel, Writes::Nothing},
    {"github_auth_status", AsyncTask, {}, {}, &cmd_auth_status, Writes::Nothing},
    {"github_disconnect", Sync, {kAuth}, {}, &cmd_disconnect, Writes::Nothing},
    {"github_list_repositories", AsyncTask, {}, {}, &cmd_list_repositories, Writes::Nothing},
    {"github_list_organizations", AsyncTask, {}, {}, &cmd_list_organizations, Writes::Nothing},
    {"github_list_branches",
     AsyncTask,
     {},
     {{"owner", String}, {"repository", String}},
     &cmd_list_branches,
     Writes::Nothing},
    {"github_get_repository",
     AsyncTask,
     {},
     {{"owner", String}, {"repository", String}},
     &cmd_get_repository,
     Writes::Nothing},
    {"github_fork_repository",
     AsyncTask,
     {},
     {{"owner", String}, {"repository", String}, {"organization", OptString}},
     &cmd_fork_repository,
     Writes::Nothing},
    {"github_create_repository",
     AsyncTask,
     {},
     {{"name", String},
      {"description", String},
      {"isPrivate", Bool},
      {"initializeReadme", Bool},
      {"gitignoreTemplate", OptString},
      {"licenseTemplate", OptString}},
     &cmd_create_repository,
     Writes::Nothing},
    {"github_list_repository_creation_options",
     AsyncTask,
     {},
     {},
     &cmd_list_repository_creation_options,
     Writes::Nothing},
};

}  // namespace

std::span<const CommandDef> command_rows() { return kRows; }

}  // namespace tw::github
