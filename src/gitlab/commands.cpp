// The GitLab commands: sign-in, profiles, projects, creation and clone. Every command talks
// to the public GitLab API and keeps the sign-in in the system's credential store.
#include "command/answers.h"
#include "command/app_handle.h"
#include "command/command.h"
#include "gitlab/clone.h"
#include "gitlab/creation_options.h"
#include "gitlab/profile.h"
#include "gitlab/project_creation.h"
#include "gitlab/projects.h"
#include "gitlab/sign_in.h"

namespace tw::gitlab {
namespace {

using enum ArgType;
using enum Mode;

// Default-built services point at the public API root, because GitLabApi::root defaults to it.
// Each handler builds its own, so no service object is shared between commands.
GitLabServices public_gitlab() { return GitLabServices{}; }

// The lookup is dereferenced unchecked, so the state must already exist when a handler calls this.
// The four rows whose handlers do so list kAuth; a new handler that uses the flow state needs the
// same entry.
GitLabAuthState& auth_state(const CommandContext& ctx) { return *ctx.app.states().find<GitLabAuthState>(); }

Result<Json> cmd_gitlab_auth_begin(const CommandContext& ctx) {
  return oauth_broker::begin_sign_in(auth_state(ctx), oauth_broker::OAuthProvider::GitLab, ctx.args.str("flowId"));
}

// Polling itself is shared OAuth code; the GitLab part is the completion step handed over as the
// last argument, which is built anew on each poll.
Result<Json> cmd_gitlab_auth_poll(const CommandContext& ctx) {
  return oauth_broker::poll_sign_in(auth_state(ctx), oauth_broker::OAuthProvider::GitLab, ctx.args.str("flowId"),
                                    gitlab_complete_sign_in(public_gitlab()));
}

Result<Json> cmd_gitlab_auth_cancel(const CommandContext& ctx) {
  return null_answer(clear_gitlab_auth_flow(auth_state(ctx), ctx.args.str("flowId")));
}

// Takes both the flow state and the services, unlike cancel, which touches only the flow named by
// flowId.
Result<Json> cmd_gitlab_auth_disconnect(const CommandContext& ctx) {
  return null_answer(gitlab_auth_disconnect(auth_state(ctx), public_gitlab()));
}

Result<Json> cmd_gitlab_auth_status(const CommandContext&) { return gitlab_auth_status(public_gitlab()); }

Result<Json> cmd_gitlab_get_user_profile(const CommandContext& ctx) {
  return get_gitlab_user_profile(public_gitlab(), ctx.args.str("userId"));
}

Result<Json> cmd_gitlab_list_projects(const CommandContext&) { return list_signed_in_gitlab_projects(public_gitlab()); }

Result<Json> cmd_gitlab_list_project_creation_options(const CommandContext&) {
  return list_gitlab_project_creation_options(public_gitlab());
}

Result<Json> cmd_gitlab_create_project(const CommandContext& ctx) {
  const Args& a = ctx.args;
  // The values are matched to the fields by position, not by name. The first four are all strings,
  // so swapping two of them would still compile and would send, say, the path as the name. Keep
  // this order in step with GitLabProjectInput.
  GitLabProjectInput input{a.str("name"),
                           a.str("path"),
                           a.str("description"),
                           a.str("visibility"),
                           a.flag("initializeReadme"),
                           a.str("defaultBranch"),
                           a.opt_uint("namespaceId"),
                           a.opt_str("gitignoreTemplate"),
                           a.opt_str("licenseTemplate"),
                           a.flag("enableSast"),
                           a.flag("enableSecretDetection")};
  return create_gitlab_project(public_gitlab(), input);
}

Result<Json> cmd_gitlab_clone_repository(const CommandContext& ctx) {
  // Also positional, with `shallow` and `sparse` as neighbouring flags that could be swapped
  // unnoticed. The trailing empty braces carry nothing from the command's arguments;
  // gitlab_clone_repository sets the environment on its own copy once the sign-in has been
  // checked.
  git::CloneRequest request{ctx.args.str("url"),      ctx.args.str("destination"), ctx.args.str("repositoryName"),
                            ctx.args.flag("shallow"), ctx.args.flag("sparse"),     {}};
  auto root = gitlab_clone_repository(public_gitlab(), request, git::system_git());
  if (!root) return root.err();
  // Success answers with a bare JSON string, the new repository's top-level folder, not an object.
  return Json(std::move(root).value());
}

constexpr StateNeed kAuth = StateNeed::GitLabAuthState;

// Each row ties a command name to its run mode, needed state, arguments and handler. The argument
// names and types must agree with what the handler reads: "namespaceId" is declared OptU64 and
// read with opt_uint, "enableSast" is Bool and read with flag. The clone, which runs Git, is the
// one row in AsyncPool mode.
constexpr CommandDef kRows[] = {
    {"gitlab_auth_begin", AsyncTask, {kAuth}, {{"flowId", String}}, &cmd_gitlab_auth_begin, Writes::Nothing},
    {"gitlab_auth_poll", AsyncTask, {kAuth}, {{"flowId", String}}, &cmd_gitlab_auth_poll, Writes::Nothing},
    {"gitlab_auth_cancel", Sync, {kAuth}, {{"flowId", String}}, &cmd_gitlab_auth_cancel, Writes::Nothing},
    {"gitlab_auth_disconnect", Sync, {kAuth}, {}, &cmd_gitlab_auth_disconnect, Writes::Nothing},
    {"gitlab_auth_status", AsyncTask, {}, {}, &cmd_gitlab_auth_status, Writes::Nothing},
    {"gitlab_get_user_profile", AsyncTask, {}, {{"userId", String}}, &cmd_gitlab_get_user_profile, Writes::Nothing},
    {"gitlab_list_projects", AsyncTask, {}, {}, &cmd_gitlab_list_projects, Writes::Nothing},
    {"gitlab_list_project_creation_options",
     AsyncTask,
     {},
     {},
     &cmd_gitlab_list_project_creation_options,
     Writes::Nothing},
    {"gitlab_create_project",
     AsyncTask,
     {},
     {{"name", String},
      {"path", String},
      {"description", String},
      {"visibility", String},
      {"initializeReadme", Bool},
      {"defaultBranch", String},
      {"namespaceId", OptU64},
      {"gitignoreTemplate", OptString},
      {"licenseTemplate", OptString},
      {"enableSast", Bool},
      {"enableSecretDetection", Bool}},
     &cmd_gitlab_create_project,
     Writes::Nothing},
    {"gitlab_clone_repository",
     AsyncPool,
     {},
     {{"url", String}, {"destination", String}, {"repositoryName", String}, {"shallow", Bool}, {"sparse", Bool}},
     &cmd_gitlab_clone_repository,
     Writes::Nothing},
};

}  // namespace

// The span only refers to kRows, which has static storage, so it stays valid for the whole run.
std::span<const CommandDef> command_rows() { return kRows; }

}  // namespace tw::gitlab
