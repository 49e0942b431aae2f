// The Bitbucket commands: sign-in, workspaces, repositories, identity, creation and clone.
#include "bitbucket/auth_state.h"
#include "bitbucket/clone.h"
#include "bitbucket/commit_author.h"
#include "bitbucket/creation.h"
#include "bitbucket/identity.h"
#include "bitbucket/listings.h"
#include "bitbucket/sign_in.h"
#include "command/answers.h"
#include "command/app_handle.h"
#include "command/command.h"
#include "credentials/session_refresh.h"
#include "oauth_broker/sign_in_flow.h"

namespace tw::bitbucket {
namespace {

using enum ArgType;
using enum Mode;
using oauth_broker::OAuthProvider;

// The public API and the system's credential store.
const Service& service() {
  // Built on the first call and then shared by the commands; C++ makes the initialisation of a
  // local static happen once, even when several threads arrive together.
  static const Service product;
  return product;
}

// The result of find() is dereferenced directly, so the state has to be registered before a
// handler runs. Each handler that calls this lists StateNeed::BitbucketAuthState in its row of
// kRows; a new one must do the same.
BitbucketAuthState& auth(const CommandContext& ctx) { return *ctx.app.states().find<BitbucketAuthState>(); }

// The stored sign-in, or `missing` when none is stored.
Result<StoredBitbucketCredential> session_or(std::string_view missing) {
  // Two outcomes are kept apart: a failed load passes on its own error, while a successful load
  // that holds no sign-in becomes an Authentication error with the caller's sentence.
  auto session = credentials::get_bitbucket_session(*service().store);
  if (!session) return session.err();
  if (!session.value()) return Err(ErrKind::Authentication, std::string(missing));
  return std::move(*session.value());
}

Result<Json> cmd_auth_begin(const CommandContext& ctx) {
  return oauth_broker::begin_sign_in(auth(ctx), OAuthProvider::Bitbucket, ctx.args.str("flowId"));
}

// The polling itself is shared between providers. What is specific to Bitbucket is the callback,
// which receives the tokens and completes the sign-in against this service.
Result<Json> cmd_auth_poll(const CommandContext& ctx) {
  return oauth_broker::poll_sign_in(
      auth(ctx), OAuthProvider::Bitbucket, ctx.args.str("flowId"),
      [](const oauth_broker::OAuthTokens& tokens) { return complete_bitbucket_sign_in(service(), tokens); });
}

// The result carries no data, so success is answered as JSON null; disconnecting does the same.
Result<Json> cmd_auth_cancel(const CommandContext& ctx) {
  auto cleared = oauth_broker::clear_sign_in_flow(auth(ctx), OAuthProvider::Bitbucket, ctx.args.str("flowId"));
  if (!cleared) return cleared.err();
  return Json(nullptr);
}

// Takes the flow state as well as the service, because disconnecting concerns both a sign-in still
// in progress and the stored one.
Result<Json> cmd_auth_disconnect(const CommandContext& ctx) {
  auto removed = disconnect_bitbucket(auth(ctx), service());
  if (!removed) return removed.err();
  return Json(nullptr);
}

Result<Json> cmd_auth_status(const CommandContext&) { return bitbucket_auth_status(service()); }

// A missing sign-in is an error here, with a sentence that names this purpose; the commit author
// lookup answers null in the same situation.
Result<Json> cmd_current_commit_identity(const CommandContext&) {
  auto session = session_or("Conecta Bitbucket para sugerir una identidad de commit.");
  if (!session) return session.err();
  return record_answer(fetch_bitbucket_primary_email(service(), session.value()));
}

Result<Json> cmd_list_workspaces(const CommandContext&) {
  auto session = session_or("Conecta Bitbucket antes de buscar workspaces.");
  if (!session) return session.err();
  return list_answer(list_workspaces(service(), session.value()));
}

Result<Json> cmd_list_repositories(const CommandContext&) {
  auto session = session_or("Conecta Bitbucket antes de buscar repositorios.");
  if (!session) return session.err();
  return list_answer(list_repositories(service(), session.value()));
}

// Does not go through session_or: the lookup loads the sign-in itself, and only after the hash and
// the remote have proved usable.
Result<Json> cmd_commit_author_profile(const CommandContext& ctx) {
  return bitbucket_commit_author_profile(service(), ctx.args.str("repoPath"), ctx.args.str("commitHash"),
                                         git::system_git());
}

Result<Json> cmd_create_repository(const CommandContext& ctx) {
  const Args& a = ctx.args;
  // The values fill CreationRequest by position, in the order its fields are declared. Neighbours
  // of the same type, such as the two flags or the two template names, would swap silently if
  // either order changed.
  CreationRequest request{a.str("workspace"),
                          a.opt_str("projectKey"),
                          a.str("name"),
                          a.str("description"),
                          a.flag("isPrivate"),
                          a.flag("initializeReadme"),
                          a.opt_str("gitignoreTemplate"),
                          a.opt_str("licenseTemplate"),
                          a.uint("licenseYear"),
                          a.opt_str("copyrightHolder")};
  // Binds the system Git to the publishing step, so that creation itself needs no Git runner. The
  // callback runs only when there are initial files and nothing has already prevented their
  // commit.
  return create_bitbucket_repository(
      service(), request, [](const SeedJob& job) { return publish_bitbucket_initial_commit(job, git::system_git()); });
}

Result<Json> cmd_clone_repository(const CommandContext& ctx) {
  const Args& a = ctx.args;
  // The braces fill CloneArguments by position: three strings and then two flags, so a changed
  // field order would still compile.
  auto root = clone_bitbucket_repository(
      service(), {a.str("url"), a.str("destination"), a.str("repositoryName"), a.flag("shallow"), a.flag("sparse")},
      git::system_git());
  if (!root) return root.err();
  return Json(std::move(root).value());
}

// One row per command, sorted by name: its mode, the states it needs, its arguments and its
// handler. Argument names and types must agree with what the handler reads, for example OptString
// with opt_str() and Bool with flag(). Cloning is the only AsyncPool row; cancel and disconnect
// are Sync.
constexpr CommandDef kRows[] = {
    {"bitbucket_auth_begin",
     AsyncTask,
     {StateNeed::BitbucketAuthState},
     {{"flowId", String}},
     &cmd_auth_begin,
     Writes::Nothing},
    {"bitbucket_auth_cancel",
     Sync,
     {StateNeed::BitbucketAuthState},
     {{"flowId", String}},
     &cmd_auth_cancel,
     Writes::Nothing},
    {"bitbucket_auth_disconnect", Sync, {StateNeed::BitbucketAuthState}, {}, &cmd_auth_disconnect, Writes::Nothing},
    {"bitbucket_auth_poll",
     AsyncTask,
     {StateNeed::BitbucketAuthState},
     {{"flowId", String}},
     &cmd_auth_poll,
     Writes::Nothing},
    {"bitbucket_auth_status", AsyncTask, {}, {}, &cmd_auth_status, Writes::Nothing},
    {"bitbucket_clone_repository",
     AsyncPool,
     {},
     {{"url", String}, {"destination", String}, {"repositoryName", String}, {"shallow", Bool}, {"sparse", Bool}},
     &cmd_clone_repository,
     Writes::Nothing},
    {"bitbucket_create_repository",
     AsyncTask,
     {},
     {{"workspace", String},
      {"projectKey", OptString},
      {"name", String},
      {"description", String},
      {"isPrivate", Bool},
      {"initializeReadme", Bool},
      {"gitignoreTemplate", OptString},
      {"licenseTemplate", OptString},
      {"licenseYear", U16},
      {"copyrightHolder", OptString}},
     &cmd_create_repository,
     Writes::Nothing},
    {"bitbucket_current_commit_identity", AsyncTask, {}, {}, &cmd_current_commit_identity, Writes::Nothing},
    {"bitbucket_get_commit_author_profile",
     AsyncTask,
     {},
     {{"repoPath", String}, {"commitHash", String}},
     &cmd_commit_author_profile,
     Writes::Nothing},
    {"bitbucket_list_repositories", AsyncTask, {}, {}, &cmd_list_repositories, Writes::Nothing},
    {"bitbucket_list_workspaces", AsyncTask, {}, {}, &cmd_list_workspaces, Writes::Nothing},
};

}  // namespace

// The span points into a constant array with static storage, so it stays valid for the whole run.
std::span<const CommandDef> command_rows() { return kRows; }

}  // namespace tw::bitbucket
