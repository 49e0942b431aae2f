// The message a cherry-pick or a revert writes to Git's message file (MERGE_MSG) before it makes
// its commit, worked out before Git runs. A run killed between that write and its commit leaves
// the file behind, and the next commit made with Git's editor would take it for its own: what
// the run wrote is told from what anyone else wrote by these bytes, never by a guess.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "git/runner.h"
#include "git/working_tree/pick_records.h"

namespace tw::git {

// The message of `commit` as Git stored it (what follows the headers' blank line).
std::optional<std::string> message_of(std::string_view root, const std::string& commit, GitRunner& git);

// The message Git writes for the fresh `run` at `root` when it stages its result without
// conflicts, worded as Git words it unless told otherwise: a cherry-pick's is the commit's own
// message; a revert's names the commit's first line and the commit (and, for a merge, the parent
// it goes back to). None for a continue, or when the commit cannot be read. Where Git words it
// otherwise (a message it re-encodes, a configuration that changes a revert's wording), these
// bytes are simply not the file's, and the file is taken for someone else's.
std::optional<std::string> pick_message(std::string_view root, const PickRun& run, GitRunner& git);

// The object name of `bytes` as a blob of the repository at `root`, as `hash-object` names a file
// of exactly those bytes with no filter; none when Git cannot tell.
std::optional<std::string> blob_name(std::string_view root, std::string_view bytes, GitRunner& git);

}  // namespace tw::git
