// The plan of an interactive rebase as the interface sends it, and its check against the
// commits the rebase would replay: every listed commit exactly once (in any order), full
// hashes only, no NUL in a message, a squash or fixup only after a kept commit, at least one
// commit kept. A reword left without text keeps the commit's own message.
#pragma once

#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "git/rebase_operations/rebase_plan_commits.h"
#include "git/rebase_operations/rebase_records.h"

namespace tw::git::rebases {

// The plan items in order: the one reading of the plan's form. Each item is an object
// {hash, action, message?} (other keys ignored) or an array [hash, action, message?]; hash,
// action and a given message are text (a null message is refused like any other type), an
// absent message is empty text. An action outside the six words is refused here.
Result<std::vector<RebaseTodoItem>> plan_from_json(const Json& plan);

// The checked plan, or the first reason it cannot run.
Result<std::vector<RebaseTodoItem>> check_rebase_plan(const std::vector<RebaseTodoItem>& plan,
                                                      const std::vector<RebasePlanCommit>& commits);

}  // namespace tw::git::rebases
