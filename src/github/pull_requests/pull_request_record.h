// The pull-request record: read from one of GitHub's pull-request objects under GitHub's
// snake_case keys, answered to the interface under camelCase keys in a fixed order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace tw::github {

struct GitHubPullRequestAuthor {
  std::string login;
  bool operator==(const GitHubPullRequestAuthor&) const = default;
};

struct GitHubBranchRef {
  std::string ref;
  std::string sha;
  bool operator==(const GitHubBranchRef&) const = default;
};

struct GitHubPullRequest {
  std::uint64_t number = 0;
  std::string title;
  std::optional<std::string> body;
  std::string state;
  bool draft = false;
  std::optional<std::string> merged_at;
  std::string html_url;
  std::string created_at;
  std::string updated_at;
  std::uint64_t comments = 0;
  std::uint64_t review_comments = 0;
  GitHubPullRequestAuthor user;
  GitHubBranchRef head;
  GitHubBranchRef base;
  bool operator==(const GitHubPullRequest&) const = default;
};

// The keys the decoder reads, at any depth; the client builds only these (the rest of each
// object, such as the head's and base's whole repositories, is checked and skipped).
inline constexpr std::array<std::string_view, 17> kPullRequestKeys = {
    "number",   "title",           "body", "state", "draft", "merged_at", "html_url", "created_at", "updated_at",
    "comments", "review_comments", "user", "head",  "base",  "login",     "ref",      "sha"};

// None when the value is not a readable pull request: a required key missing, a value of the
// wrong type, or null anywhere but "body" and "merged_at".
std::optional<GitHubPullRequest> decode_pull_request(const Json& value);
// None unless the value is an array whose every element is a readable pull request.
std::optional<std::vector<GitHubPullRequest>> decode_pull_request_list(const Json& value);

// {number, title, body, state, draft, mergedAt, htmlUrl, createdAt, updatedAt, comments,
// reviewComments, user {login}, head {ref, sha}, base {ref, sha}}.
Json pull_request_answer(const GitHubPullRequest& pull);
Json pull_request_list_answer(const std::vector<GitHubPullRequest>& pulls);

}  // namespace tw::github
