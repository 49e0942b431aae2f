/*
 * Carries out the pull request operations by feeding one shared routine, run, with a prepared
 * call, a decoder and an answer writer. The call builders judge the arguments and yield either a
 * PullRequestCall or an error; run then adds the token, sends the request and converts the reply.
 * Adding an operation means choosing those three parts, and the decoder's result must be the type
 * that the answer writer accepts.
 */
#include "github/pull_requests/pull_request_commands.h"

#include "github/access_token.h"
#include "github/client.h"
#include "github/pull_requests/check_run_record.h"
#include "github/pull_requests/comment_record.h"
#include "github/pull_requests/pull_request_record.h"

namespace tw::github {
namespace {

// Checked call, then the token (none stored: `no_sign_in`), then the request; the 2xx body
// goes through `decode` and the record through `answer`.
template <class Decode, class Answer>
Result<Json> run(const GitHubApi& api, Result<PullRequestCall> call, std::string_view no_sign_in, Decode decode,
                 Answer answer) {
  // A rejected argument ends here, before the stored token is read or anything is sent.
  if (!call) return call.err();
  auto token = github_access_token(api);
  if (!token) return token.err();
  // Two different outcomes are kept apart: the test above catches a failed token lookup, while
  // this one catches a lookup that worked but found no token.
  if (!token.value()) return Err(ErrKind::Authentication, std::string(no_sign_in));
  PullRequestCall& checked = call.value();
  // Filled by position, so the order must match the members of GitHubRequest. The parts can be
  // moved out because call was taken by value and neither it nor the token is used afterwards.
  GitHubRequest request{std::move(checked.method), std::move(*token.value()), std::move(checked.segments),
                        std::move(checked.query),  std::move(checked.body),   checked.keep};
  auto record = send_github_request(api, request, decode);
  if (!record) return record.err();
  return answer(record.value());
}

}  // namespace

Result<Json> create_pull_request(const GitHubApi& api, const CreatePullRequestArgs& args) {
  // Creation has its own sign-in message; the other operations share kSignInToContinue. The reply
  // is decoded just like that of a lookup, so both answer the same shape.
  return run(api, create_pull_request_call(args), kSignInToCreate, decode_pull_request, pull_request_answer);
}

Result<Json> get_pull_request(const GitHubApi& api, const std::string& owner, const std::string& repository,
                              std::uint64_t number) {
  return run(api, get_pull_request_call(owner, repository, number), kSignInToContinue, decode_pull_request,
             pull_request_answer);
}

Result<Json> list_pull_requests(const GitHubApi& api, const std::string& owner, const std::string& repository,
                                const std::string& state) {
  // Sends a single request, so the answer holds just the pull requests of that one reply.
  return run(api, list_pull_requests_call(owner, repository, state), kSignInToContinue, decode_pull_request_list,
             pull_request_list_answer);
}

Result<Json> list_review_comments(const GitHubApi& api, const std::string& owner, const std::string& repository,
                                  std::uint64_t number) {
  return run(api, review_comments_call(owner, repository, number), kSignInToContinue, decode_review_comment_list,
             comment_list_answer);
}

Result<Json> list_issue_comments(const GitHubApi& api, const std::string& owner, const std::string& repository,
                                 std::uint64_t number) {
  // Differs from the review comments in its call and decoder, but ends in the same answer writer,
  // so both lists share one format.
  return run(api, issue_comments_call(owner, repository, number), kSignInToContinue, decode_issue_comment_list,
             comment_list_answer);
}

Result<Json> list_check_runs(const GitHubApi& api, const std::string& owner, const std::string& repository,
                             const std::string& commit_sha) {
  return run(api, check_runs_call(owner, repository, commit_sha), kSignInToContinue, decode_check_run_list,
             check_run_list_answer);
}

}  // namespace tw::github
