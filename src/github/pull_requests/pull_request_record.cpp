/*
 * Turns a parsed GitHub pull-request object into a GitHubPullRequest and turns that record back
 * into the JSON the interface gets. Decoding goes through JsonFields, which notes failures as keys
 * are read, so a whole group of reads is followed by one ok() test. Nothing partial leaves the
 * decoder: one bad field refuses the pull request. The list forms apply the single forms to each
 * element.
 */
#include "github/pull_requests/pull_request_record.h"

#include "core/strict_json.h"
#include "github/decoding.h"

namespace tw::github {
namespace {

// Whether the key is present with a JSON null (absent is not null).
bool is_null_field(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_null();
}

// Takes the pointer that the lookup of "head" or "base" gave, so a branch that was not found
// arrives as null and ends as none instead of being dereferenced. The empty strings from value_or
// last only until ok() is tested.
std::optional<GitHubBranchRef> decode_branch_ref(const Json* value) {
  if (value == nullptr) return std::nullopt;
  JsonFields fields(*value);
  GitHubBranchRef ref;
  ref.ref = fields.text("ref", true).value_or("");
  ref.sha = fields.text("sha", true).value_or("");
  if (!fields.ok()) return std::nullopt;
  return ref;
}

Json branch_ref_answer(const GitHubBranchRef& ref) { return Json{{"ref", ref.ref}, {"sha", ref.sha}}; }

}  // namespace

std::optional<GitHubPullRequest> decode_pull_request(const Json& value) {
  JsonFields fields(value);
  // A value that JsonFields refuses outright stops here, before is_null_field looks up keys in it.
  if (!fields.ok()) return std::nullopt;
  // Counts and the draft flag have defaults for an absent key but take no null.
  for (const char* key : {"draft", "comments", "review_comments"})
    if (is_null_field(value, key)) return std::nullopt;
  GitHubPullRequest pull;
  // From here on reads only collect: a required key that fails leaves a zero or an empty string in
  // the record, and the ok() test below keeps that record from being returned.
  pull.number = fields.u64("number", true).value_or(0);
  pull.title = fields.text("title", true).value_or("");
  pull.body = fields.text("body", false);
  pull.state = fields.text("state", true).value_or("");
  pull.draft = fields.flag("draft", false).value_or(false);
  pull.merged_at = fields.text("merged_at", false);
  pull.html_url = fields.text("html_url", true).value_or("");
  pull.created_at = fields.text("created_at", true).value_or("");
  pull.updated_at = fields.text("updated_at", true).value_or("");
  pull.comments = fields.u64("comments", false).value_or(0);
  pull.review_comments = fields.u64("review_comments", false).value_or(0);
  const Json* user = fields.object("user", true);
  auto head = decode_branch_ref(fields.object("head", true));
  auto base = decode_branch_ref(fields.object("base", true));
  // Must come before user, head and base are dereferenced.
  if (!fields.ok() || !head || !base) return std::nullopt;
  // The author has its own JsonFields, so its failures do not show in fields.ok() and need the
  // second test.
  JsonFields author(*user);
  pull.user.login = author.text("login", true).value_or("");
  if (!author.ok()) return std::nullopt;
  pull.head = std::move(*head);
  pull.base = std::move(*base);
  return pull;
}

std::optional<std::vector<GitHubPullRequest>> decode_pull_request_list(const Json& value) {
  return decode_array<GitHubPullRequest>(value, decode_pull_request);
}

Json pull_request_answer(const GitHubPullRequest& pull) {
  return Json{{"number", pull.number},
              {"title", pull.title},
              {"body", optional_json(pull.body)},
              {"state", pull.state},
              {"draft", pull.draft},
              {"mergedAt", optional_json(pull.merged_at)},
              {"htmlUrl", pull.html_url},
              {"createdAt", pull.created_at},
              {"updatedAt", pull.updated_at},
              {"comments", pull.comments},
              {"reviewComments", pull.review_comments},
              {"user", Json{{"login", pull.user.login}}},
              {"head", branch_ref_answer(pull.head)},
              {"base", branch_ref_answer(pull.base)}};
}

Json pull_request_list_answer(const std::vector<GitHubPullRequest>& pulls) {
  // Starts as an array, not as a default JSON value, so that an empty listing is answered as []
  // and not as null.
  Json list = Json::array();
  for (const GitHubPullRequest& pull : pulls) list.push_back(pull_request_answer(pull));
  return list;
}

}  // namespace tw::github
