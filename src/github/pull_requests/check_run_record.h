// The check runs of one commit: read from GitHub's {"check_runs": [...]} answer, answered as
// a list of {id, name, status, conclusion, htmlUrl, startedAt, completedAt}.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace tw::github {

struct GitHubCheckRun {
  std::uint64_t id = 0;
  std::string name;
  std::string status;  // GitHub's value, passed on unchanged
  std::optional<std::string> conclusion;
  std::optional<std::string> html_url;
  std::optional<std::string> started_at;
  std::optional<std::string> completed_at;
  bool operator==(const GitHubCheckRun&) const = default;
};

// The keys the decoders read, at any depth (the client builds only these).
inline constexpr std::array<std::string_view, 8> kCheckRunKeys = {
    "check_runs", "id", "name", "status", "conclusion", "html_url", "started_at", "completed_at"};

std::optional<GitHubCheckRun> decode_check_run(const Json& value);
// The "check_runs" list of the answer object (its other keys are ignored); none when the
// key is missing, is no array or one run does not decode.
std::optional<std::vector<GitHubCheckRun>> decode_check_run_list(const Json& value);

Json check_run_list_answer(const std::vector<GitHubCheckRun>& runs);

}  // namespace tw::github
