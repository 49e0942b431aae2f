/*
 * Rebuilds the text Git would put in its message file and names such text as a blob. The two are
 * chained by recorded_run in pick_records.cpp, which stores the blob name of pick_message's answer
 * as the record's message hash, later compared with the hash of the file on disk. One changed
 * space or line break in the wording here therefore makes the file look like someone else's.
 */
#include "git/working_tree/pick_messages.h"

#include <cstdint>

#include "core/text.h"
#include "git/commit_object.h"
#include "git/validators.h"

namespace tw::git {
namespace {

// A message from its first line that holds more than white space, where Git starts its subject.
std::string_view from_subject(std::string_view message) {
  while (!message.empty()) {
    const std::size_t end = message.find('\n');
    const std::string_view line = message.substr(0, end);
    if (line.find_first_not_of(" \t\r") != std::string_view::npos) break;
    // A last line without a line break takes the whole rest with it, so an all-blank message ends
    // up empty; "\n \nFix\n" becomes "Fix\n".
    message.remove_prefix(end == std::string_view::npos ? message.size() : end + 1);
  }
  return message;
}

}  // namespace

std::optional<std::string> message_of(std::string_view root, const std::string& commit, GitRunner& git) {
  std::optional<CommitObject> stored = read_commit_object(root, commit, git);
  if (!stored) return std::nullopt;
  return std::move(stored->message);
}

std::optional<std::string> pick_message(std::string_view root, const PickRun& run, GitRunner& git) {
  if (!run.fresh || !validate_commit_hash(run.commit)) return std::nullopt;
  const std::string commit(run.commit);
  std::optional<CommitObject> stored = read_commit_object(root, commit, git);
  if (!stored) return std::nullopt;
  const std::string_view text = from_subject(stored->message);
  const std::string_view subject = text.substr(0, text.find('\n'));
  // Without a subject Git writes no message of the commit's; nothing to tell a file by.
  if (subject.empty()) return std::nullopt;
  // A cherry-pick keeps everything from the subject on, the final line break included.
  if (run.verb != "revert") return std::string(text);
  auto full =
      trim_git_output(run_git(git, root, {"rev-parse", "-q", "--verify", "--end-of-options", commit + "^{commit}"}));
  if (!full || !validate_commit_hash(full.value())) return std::nullopt;
  std::string message = "Revert \"" + std::string(subject) + "\"\n\nThis reverts commit " + full.value();
  if (stored->parents.size() > 1) {
    // Mainline counts parents from 1: with two parents, 2 picks parents[1], while 0 or 3 would
    // index outside the list.
    const std::uint64_t mainline = run.mainline.value_or(1);
    if (mainline == 0 || mainline > stored->parents.size()) return std::nullopt;
    message += ", reversing\nchanges made to " + stored->parents[mainline - 1];
  }
  // Closes both forms: a merge's text ends "This reverts commit X, reversing", then "changes made
  // to Y." on the next line.
  return message + ".\n";
}

// Without -w, hash-object only computes the name and stores no object in the repository.
std::optional<std::string> blob_name(std::string_view root, std::string_view bytes, GitRunner& git) {
  GitCall call{std::string(root), {"hash-object", "--no-filters", "--stdin"}};
  call.input = bytes;
  auto name = trim_git_output(run_git(git, call));
  if (!name || !validate_commit_hash(name.value())) return std::nullopt;
  return std::move(name).value();
}

}  // namespace tw::git
