// The GitHub pull-request commands: lookup, listing, creation, comments and check runs. Each
// runs as a runtime task against GitHub's public API; the bodies live in
// pull_request_commands.cpp.
#include "command/command.h"
#include "github/pull_requests/pull_request_commands.h"

namespace tw::github {
namespace {

using enum Mode;
using enum ArgType;

// The braces fill CreatePullRequestArgs by position, not by name. Six of the seven values are
// strings, so swapping two, such as the head and base branches, would still compile and send the
// wrong request.
Result<Json> cmd_github_create_pull_request(const CommandContext& ctx) {
  const Args& a = ctx.args;
  return create_pull_request(GitHubApi{}, {a.str("owner"), a.str("repository"), a.str("headBranch"),
                                           a.str("baseBranch"), a.str("title"), a.str("body"), a.flag("draft")});
}

// The names read from ctx.args are the ones declared in this command's row of kRows; renaming an
// argument means changing both places.
Result<Json> cmd_github_get_pull_request(const CommandContext& ctx) {
  const Args& a = ctx.args;
  return get_pull_request(GitHubApi{}, a.str("owner"), a.str("repository"), a.uint("pullNumber"));
}

Result<Json> cmd_github_list_pull_requests(const CommandContext& ctx) {
  const Args& a = ctx.args;
  // The state goes on exactly as received; nothing at this level restricts its values.
  return list_pull_requests(GitHubApi{}, a.str("owner"), a.str("repository"), a.str("state"));
}

// Conversation comments belong to the issue side of GitHub's API, where a pull request shares its
// number with its issue. That is why pullNumber serves here as well.
Result<Json> cmd_github_list_issue_comments(const CommandContext& ctx) {
  const Args& a = ctx.args;
  return list_issue_comments(GitHubApi{}, a.str("owner"), a.str("repository"), a.uint("pullNumber"));
}

Result<Json> cmd_github_list_review_comments(const CommandContext& ctx) {
  const Args& a = ctx.args;
  return list_review_comments(GitHubApi{}, a.str("owner"), a.str("repository"), a.uint("pullNumber"));
}

// Check runs hang on a commit, not on a pull request, so the caller must already know the SHA.
Result<Json> cmd_github_list_check_runs(const CommandContext& ctx) {
  const Args& a = ctx.args;
  return list_check_runs(GitHubApi{}, a.str("owner"), a.str("repository"), a.str("commitSha"));
}

// Each row joins a command's public name, its argument names and types, and the function that runs
// it. A new command needs both a function above and a row here, with the argument type matching
// the accessor: String for str(), U64 for uint(), Bool for flag().
constexpr CommandDef kRows[] = {
    {"github_create_pull_request",
     AsyncTask,
     {},
     {{"owner", String},
      {"repository", String},
      {"headBranch", String},
      {"baseBranch", String},
      {"title", String},
      {"body", String},
      {"draft", Bool}},
     &cmd_github_create_pull_request,
     Writes::Nothing},
    {"github_get_pull_request",
     AsyncTask,
     {},
     {{"owner", String}, {"repository", String}, {"pullNumber", U64}},
     &cmd_github_get_pull_request,
     Writes::Nothing},
    {"github_list_pull_requests",
     AsyncTask,
     {},
     {{"owner", String}, {"repository", String}, {"state", String}},
     &cmd_github_list_pull_requests,
     Writes::Nothing},
    {"github_list_issue_comments",
     AsyncTask,
     {},
     {{"owner", String}, {"repository", String}, {"pullNumber", U64}},
     &cmd_github_list_issue_comments,
     Writes::Nothing},
    {"github_list_review_comments",
     AsyncTask,
     {},
     {{"owner", String}, {"repository", String}, {"pullNumber", U64}},
     &cmd_github_list_review_comments,
     Writes::Nothing},
    {"github_list_check_runs",
     AsyncTask,
     {},
     {{"owner", String}, {"repository", String}, {"commitSha", String}},
     &cmd_github_list_check_runs,
     Writes::Nothing},
};

}  // namespace

// The span points into kRows, which has static storage, so it remains valid after the return and
// the caller need not copy the rows.
std::span<const CommandDef> pull_request_command_rows() { return kRows; }

}  // namespace tw::github
