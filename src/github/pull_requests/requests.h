// What each pull-request command asks GitHub: its arguments after the command layer decoded
// them, the checks made on them before the sign-in is read, and the request they lead to
// (method, path segments, query pairs in order, JSON body).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "net/api_url.h"

namespace tw::github {

struct PullRequestCall {
  std::string method = "GET";
  std::vector<std::string> segments;
  net::QueryPairs query;
  std::optional<Json> body;                // only on the creation's POST
  std::span<const std::string_view> keep;  // the keys the answer's decoder reads
};

struct CreatePullRequestArgs {
  std::string owner;
  std::string repository;
  std::string head_branch;
  std::string base_branch;
  std::string title;
  std::string body;
  bool draft = false;
};

// The POST of a new pull request, or the first failing check's message: repository path,
// head branch ("de origen"), base branch ("base"), title (trimmed, 1 to 256 characters), then
// head and base distinct byte for byte.
Result<PullRequestCall> create_pull_request_call(const CreatePullRequestArgs& args);

// GET repos/{owner}/{repository}/pulls/{number}.
Result<PullRequestCall> get_pull_request_call(const std::string& owner, const std::string& repository,
                                              std::uint64_t number);
// GET repos/{owner}/{repository}/pulls?state=…&sort=updated&direction=desc&per_page=50.
Result<PullRequestCall> list_pull_requests_call(const std::string& owner, const std::string& repository,
                                                const std::string& state);
// GET …/pulls/{number}/comments?per_page=100.
Result<PullRequestCall> review_comments_call(const std::string& owner, const std::string& repository,
                                             std::uint64_t number);
// GET …/issues/{number}/comments?per_page=100&sort=updated&direction=desc.
Result<PullRequestCall> issue_comments_call(const std::string& owner, const std::string& repository,
                                            std::uint64_t number);
// GET …/commits/{sha}/check-runs?per_page=100&filter=latest.
Result<PullRequestCall> check_runs_call(const std::string& owner, const std::string& repository,
                                        const std::string& commit_sha);

}  // namespace tw::github
