/*
 * Builds the description of each pull-request command's HTTP request without sending it. Each
 * builder validates its text arguments first and returns the first failure; only then does it fill
 * a PullRequestCall with path segments, query pairs and the keys the answer's decoder needs. GET
 * is the default method, so just the creation sets another one and a body.
 */
#include "github/pull_requests/requests.h"

#include "core/text.h"
#include "github/pull_requests/check_run_record.h"
#include "github/pull_requests/comment_record.h"
#include "github/pull_requests/pull_request_record.h"
#include "github/pull_requests/validators.h"

namespace tw::github {
namespace {

// Puts the common start of every path before the command's own part: {"pulls", "7"} gives repos,
// owner, repository, pulls, 7. The parts stay separate elements and are not joined here.
std::vector<std::string> repository_segments(const std::string& owner, const std::string& repository,
                                             std::initializer_list<std::string> rest) {
  std::vector<std::string> segments = {"repos", owner, repository};
  segments.insert(segments.end(), rest);
  return segments;
}

}  // namespace

// The order of the checks decides which message is shown when several arguments are wrong, so
// moving one changes what the user reads.
Result<PullRequestCall> create_pull_request_call(const CreatePullRequestArgs& args) {
  if (Status s = validate_github_repository_path(args.owner, args.repository); !s) return s.err();
  if (Status s = validate_github_branch_name(args.head_branch, "de origen"); !s) return s.err();
  if (Status s = validate_github_branch_name(args.base_branch, "base"); !s) return s.err();
  // Trimmed before the check, so the length limit applies to the text that is sent: "  Fix "
  // counts as 3 characters and goes out as "Fix".
  std::string title = trim(args.title);
  if (Status s = validate_pull_request_title(title); !s) return s.err();
  // An exact comparison, so "main" and "Main" count as different branches.
  if (args.head_branch == args.base_branch)
    return Err(ErrKind::Validation, "La rama de origen y la rama base deben ser distintas.");
  PullRequestCall call;
  call.method = "POST";
  call.segments = repository_segments(args.owner, args.repository, {"pulls"});
  // keep is a span and owns nothing. It can travel with the returned call because the key array is
  // a namespace-scope constant that lives as long as the program.
  call.keep = kPullRequestKeys;
  // The title is moved out here, after its last check. The head is written with its owner, so
  // owner "octo" and branch "fix" give "octo:fix", while the base is the bare branch name. The
  // description is sent as given, not trimmed.
  call.body = Json{{"title", std::move(title)},
                   {"body", args.body},
                   {"head", args.owner + ":" + args.head_branch},
                   {"base", args.base_branch},
                   {"draft", args.draft}};
  return call;
}

Result<PullRequestCall> get_pull_request_call(const std::string& owner, const std::string& repository,
                                              std::uint64_t number) {
  if (Status s = validate_github_repository_path(owner, repository); !s) return s.err();
  PullRequestCall call;
  // The number becomes decimal text because segments are strings.
  call.segments = repository_segments(owner, repository, {"pulls", std::to_string(number)});
  call.keep = kPullRequestKeys;
  return call;
}

Result<PullRequestCall> list_pull_requests_call(const std::string& owner, const std::string& repository,
                                                const std::string& state) {
  if (Status s = validate_github_repository_path(owner, repository); !s) return s.err();
  if (Status s = validate_pull_request_state(state); !s) return s.err();
  PullRequestCall call;
  call.segments = repository_segments(owner, repository, {"pulls"});
  call.keep = kPullRequestKeys;
  // Asks for one page: the 50 pull requests updated last, newest first. Older ones are not in the
  // answer.
  call.query = {{"state", state}, {"sort", "updated"}, {"direction", "desc"}, {"per_page", "50"}};
  return call;
}

Result<PullRequestCall> review_comments_call(const std::string& owner, const std::string& repository,
                                             std::uint64_t number) {
  if (Status s = validate_github_repository_path(owner, repository); !s) return s.err();
  PullRequestCall call;
  // Comments attached to the diff live under "pulls"; the conversation's comments come from
  // issue_comments_call.
  call.segments = repository_segments(owner, repository, {"pulls", std::to_string(number), "comments"});
  call.keep = kCommentKeys;
  call.query = {{"per_page", "100"}};
  return call;
}

Result<PullRequestCall> issue_comments_call(const std::string& owner, const std::string& repository,
                                            std::uint64_t number) {
  if (Status s = validate_github_repository_path(owner, repository); !s) return s.err();
  PullRequestCall call;
  // GitHub treats a pull request as an issue with the same number, so its conversation is read
  // under "issues".
  call.segments = repository_segments(owner, repository, {"issues", std::to_string(number), "comments"});
  call.keep = kCommentKeys;
  call.query = {{"per_page", "100"}, {"sort", "updated"}, {"direction", "desc"}};
  return call;
}

Result<PullRequestCall> check_runs_call(const std::string& owner, const std::string& repository,
                                        const std::string& commit_sha) {
  if (Status s = validate_github_repository_path(owner, repository); !s) return s.err();
  if (Status s = validate_commit_sha(commit_sha); !s) return s.err();
  PullRequestCall call;
  // The identifier has passed validate_commit_sha, so this segment holds hexadecimal digits and
  // nothing else.
  call.segments = repository_segments(owner, repository, {"commits", commit_sha, "check-runs"});
  call.keep = kCheckRunKeys;
  call.query = {{"per_page", "100"}, {"filter", "latest"}};
  return call;
}

}  // namespace tw::github
