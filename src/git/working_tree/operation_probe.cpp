/*
 * Asks Git about each kind of operation in turn and answers with the first one found, so the order
 * of the checks decides when several states coexist.
 */
#include "git/working_tree/operation_probe.h"

#include "git/runner.h"
#include "git/status.h"

namespace tw::git {
namespace {

bool ref_exists(std::string_view folder, const char* ref) {
  return git_succeeds(folder, {"rev-parse", "-q", "--verify", ref});
}

}  // namespace

std::optional<std::string> merge_or_rebase_in_progress(std::string_view folder) {
  if (ref_exists(folder, "MERGE_HEAD")) return "merge";
  // The state folder also covers a rebase stopped where Git shows no current patch.
  if (git_succeeds(folder, {"rebase", "--show-current-patch"}) || rebase_in_progress(folder)) return "rebase";
  return std::nullopt;
}

std::optional<std::string> detect_operation_in_progress(std::string_view folder) {
  // Must come before the two checks below: a folder holding both rebase state and CHERRY_PICK_HEAD
  // reads as "rebase".
  if (auto operation = merge_or_rebase_in_progress(folder)) return operation;
  if (ref_exists(folder, "CHERRY_PICK_HEAD")) return "cherry-pick";
  if (ref_exists(folder, "REVERT_HEAD")) return "revert";
  return std::nullopt;
}

}  // namespace tw::git
