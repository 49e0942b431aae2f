/*
 * Decodes the check runs of a commit from GitHub's wrapping object and writes them as a flat list
 * with camelCase keys. The list decoder unwraps the array and hands each element to the decoder of
 * one run, so a single bad run rejects the entire list.
 */
#include "github/pull_requests/check_run_record.h"

#include "core/strict_json.h"
#include "github/decoding.h"

namespace tw::github {

std::optional<GitHubCheckRun> decode_check_run(const Json& value) {
  JsonFields fields(value);
  GitHubCheckRun run;
  // The fallback values of the required fields never leave this function: a missing id gives 0
  // here, but the ok() test below then returns none.
  run.id = fields.u64("id", true).value_or(0);
  run.name = fields.text("name", true).value_or("");
  run.status = fields.text("status", true).value_or("");
  run.conclusion = fields.text("conclusion", false);
  run.html_url = fields.text("html_url", false);
  run.started_at = fields.text("started_at", false);
  run.completed_at = fields.text("completed_at", false);
  if (!fields.ok()) return std::nullopt;
  return run;
}

std::optional<std::vector<GitHubCheckRun>> decode_check_run_list(const Json& value) {
  JsonFields fields(value);
  const Json* runs = fields.array("check_runs", true);
  // Must come before the dereference below, since runs points to an array only when the read
  // succeeded.
  if (!fields.ok()) return std::nullopt;
  return decode_array<GitHubCheckRun>(*runs, decode_check_run);
}

Json check_run_list_answer(const std::vector<GitHubCheckRun>& runs) {
  Json list = Json::array();
  for (const GitHubCheckRun& run : runs)
    list.push_back(Json{{"id", run.id},
                        {"name", run.name},
                        {"status", run.status},
                        {"conclusion", optional_json(run.conclusion)},
                        {"htmlUrl", optional_json(run.html_url)},
                        {"startedAt", optional_json(run.started_at)},
                        {"completedAt", optional_json(run.completed_at)}});
  return list;
}

}  // namespace tw::github
