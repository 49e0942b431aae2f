// The commits an interactive rebase offers to its plan editor: those Git replays
// (replayed_commits_args: no merges, no commit the base already has a copy of), oldest
// first, with the metadata the editor shows and the full message a reword keeps when the
// user leaves the text empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "git/rebase_operations/rebase_analysis.h"

namespace tw::git::rebases {

struct RebasePlanCommit {
  std::string hash;
  std::string short_hash;
  std::string subject;
  std::string author_name;
  std::string author_email;
  std::string authored_at;  // strict ISO 8601
  std::string message;      // the whole raw message without its trailing line feeds
};

struct InteractiveRebasePreview {
  RebasePreview preview;
  std::vector<RebasePlanCommit> commits;  // empty whenever the preview cannot rebase
};

Json to_json(const RebasePlanCommit& commit);
Json to_json(const InteractiveRebasePreview& preview);

// The log read by parse_plan_commits, before its selection of commits: seven fields per
// commit (hash, short hash, author name, author e-mail, author date, subject, message),
// every field ended by NUL. No field can hold a NUL, so any byte inside a subject or message
// (0x1F, 0x1E, line feeds) stays its own.
const std::vector<std::string>& plan_commit_log_args();

// The commits of that log; a field count that is not a multiple of seven is refused. The
// message loses its trailing line feeds.
Result<std::vector<RebasePlanCommit>> parse_plan_commits(std::string_view output);

// The commits a rebase of `source` onto `base` replays, in the order of Git's own list of steps.
Result<std::vector<RebasePlanCommit>> read_replayed_commits(std::string_view root, std::string_view source,
                                                            std::string_view base, GitRunner& git);

// The analysis, and when it allows the rebase, the commits to replay.
Result<InteractiveRebasePreview> list_rebase_commits(std::string_view root, std::string_view source,
                                                     std::string_view base, GitRunner& git);

}  // namespace tw::git::rebases
