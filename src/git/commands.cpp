// The repository-reading commands: their rows of the command table and the bodies they name.
#include "command/answers.h"
#include "command/app_paths.h"
#include "command/command.h"
#include "git/commit_detail.h"
#include "git/commit_file_diff.h"
#include "git/comparison.h"
#include "git/file_diff.h"
#include "git/file_preview.h"
#include "git/history.h"
#include "git/lock_files.h"
#include "git/status.h"

namespace tw::git {
namespace {

using enum ArgType;
using enum Mode;
using enum Runs;

// The data folder holds the record of a cherry-pick or revert interrupted before its commit,
// which the status shows as in progress; without one, Git's state is all there is.
std::string data_dir_or_none() {
  // A failed lookup becomes an empty path and its error is dropped here, so a status read goes on
  // without the data folder instead of failing.
  auto data_dir = app_data_dir();
  return data_dir ? std::move(data_dir).value() : std::string();
}

// The repository argument is called "path" here, not "repoPath" as in the other handlers; the key
// must match this command's row. text_inspect_repository reads the same status with the same data
// folder, so a change to the inputs belongs in both.
Result<Json> cmd_inspect_repository(const CommandContext& ctx) {
  return record_answer(read_repository_status(ctx.args.repo("path"), system_git(), data_dir_or_none()));
}

// The failure is returned before the value is converted, so a head that could not be read stays an
// error and is not mixed up with a head that is absent.
Result<Json> cmd_current_head(const CommandContext& ctx) {
  auto head = read_current_head(ctx.args.repo("repoPath"), system_git());
  if (!head) return head.err();
  return optional_json(head.value());
}

// History is a list, hence list_answer where most handlers here use record_answer.
// text_list_history makes the same read for the text form.
Result<Json> cmd_list_history(const CommandContext& ctx) {
  return list_answer(read_history(ctx.args.repo("repoPath"), system_git()));
}

Result<Json> cmd_list_newest_history(const CommandContext& ctx) {
  return record_answer(read_newest_history(ctx.args.repo("repoPath"), system_git()));
}

// The hash is passed on as the caller gave it; read_commit_detail validates it before any Git run
// uses it.
Result<Json> cmd_get_commit_detail(const CommandContext& ctx) {
  return record_answer(read_commit_detail(ctx.args.repo("repoPath"), ctx.args.str("commitHash"), system_git()));
}

// The braces fill CommitFileDiffRequest by position: folder, commit, file, parent, old path. The
// last two are both optional strings, so swapping them would still compile and would read the
// wrong side. The reader works in the root from repo("repoPath"), not in the folder text stored in
// the request.
Result<Json> cmd_get_commit_file_diff(const CommandContext& ctx) {
  return record_answer(
      read_commit_file_diff(ctx.args.repo("repoPath"),
                            {ctx.args.str("repoPath"), ctx.args.str("commitHash"), ctx.args.str("filePath"),
                             ctx.args.opt_str("parentHash"), ctx.args.opt_str("oldPath")},
                            system_git()));
}

// Left and right are passed in that order, and both are plain strings, so only their position
// tells the two sides apart.
Result<Json> cmd_compare_branches(const CommandContext& ctx) {
  return record_answer(compare_branches(ctx.args.repo("repoPath"), ctx.args.str("leftBranch"),
                                        ctx.args.str("rightBranch"), system_git()));
}

Result<Json> cmd_compare_commits(const CommandContext& ctx) {
  return record_answer(compare_commits(ctx.args.repo("repoPath"), ctx.args.str("leftCommit"),
                                       ctx.args.str("rightCommit"), system_git()));
}

Result<Json> cmd_get_file_diff(const CommandContext& ctx) {
  return record_answer(
      read_file_diff(ctx.args.repo("repoPath"), ctx.args.str("filePath"), ctx.args.opt_str("oldPath"), system_git()));
}

// The request is filled by position here too, but in another order than for a commit's file diff:
// the old path comes third, before the source, and the parent hash comes last.
Result<Json> cmd_get_file_preview(const CommandContext& ctx) {
  return record_answer(
      read_file_preview(ctx.args.repo("repoPath"),
                        {ctx.args.str("repoPath"), ctx.args.str("filePath"), ctx.args.opt_str("oldPath"),
                         ctx.args.str("source"), ctx.args.opt_str("commitHash"), ctx.args.opt_str("parentHash")},
                        system_git()));
}

// The lock files left in the repository's git folders: each one's name, whether a process still
// holds it, and whether it may be removed (left by a Git of ours that was killed, held by nobody).
Result<Json> cmd_list_lock_files(const CommandContext& ctx) {
  auto locks = find_lock_files(ctx.args.repo("repoPath"), system_git());
  if (!locks) return locks.err();
  // Starts as an array so that a repository with no lock files answers [] and not null. The
  // "removable" key carries the record's left_by_us flag.
  Json out = Json::array();
  for (const LockFile& lock : locks.value())
    out.push_back(Json{{"name", lock.name}, {"held", lock.held}, {"removable", lock.left_by_us}});
  return out;
}

// There is nothing to report on success, so the answer is a JSON null; a refusal or failure comes
// back as the error itself.
Result<Json> cmd_remove_stale_lock(const CommandContext& ctx) {
  if (auto removed = remove_stale_lock(ctx.args.repo("repoPath"), ctx.args.str("lockName"), system_git()); !removed)
    return removed.err();
  return Json(nullptr);
}

// The largest answers, written as text straight from their records (the rows' text writers).
template <class T>
Result<std::string> records_text(Result<T> result) {
  // The failure is passed on untouched. On success the overload of to_json_text is picked by the
  // record's type, so a type used here needs one, as CommitDetail has in git/commit_detail.h.
  if (!result) return result.err();
  return to_json_text(result.value());
}

Result<std::string> text_inspect_repository(const CommandContext& ctx) {
  // Without a receiver in the context, runs stays an empty function and the reader gets no place
  // to send entries early. With one, each batch is moved on under the name "files". The lambda
  // holds ctx by reference, so it may be called only while this command is still running.
  EntryRuns runs;
  if (ctx.runs != nullptr) runs = [&ctx](std::string entries) { (*ctx.runs)("files", std::move(entries)); };
  return read_repository_status_text(ctx.args.repo("path"), runs, system_git(), data_dir_or_none());
}

Result<std::string> text_list_history(const CommandContext& ctx) {
  return records_text(read_history(ctx.args.repo("repoPath"), system_git()));
}

Result<std::string> text_list_newest_history(const CommandContext& ctx) {
  return records_text(read_newest_history(ctx.args.repo("repoPath"), system_git()));
}

Result<std::string> text_get_commit_detail(const CommandContext& ctx) {
  return records_text(read_commit_detail(ctx.args.repo("repoPath"), ctx.args.str("commitHash"), system_git()));
}

// Columns go by position: name, mode, an empty list, arguments, JSON handler, what it writes, then
// optionally where it runs and its text writer. A row with a text writer must therefore spell out
// Worker as well, as the two history rows, get_commit_detail and inspect_repository do. The JSON
// handler and the text writer of one row must read the same data. remove_stale_lock is the one row
// that runs as WorkerWrite, although its writes column says Nothing.
constexpr CommandDef kRows[] = {
    {"current_head", AsyncPool, {}, {{"repoPath", Repo}}, &cmd_current_head, Writes::Nothing},
    {"list_history",
     AsyncPool,
     {},
     {{"repoPath", Repo}},
     &cmd_list_history,
     Writes::Nothing,
     Worker,
     &text_list_history},
    {"list_newest_history",
     AsyncPool,
     {},
     {{"repoPath", Repo}},
     &cmd_list_newest_history,
     Writes::Nothing,
     Worker,
     &text_list_newest_history},
    {"get_file_diff",
     AsyncPool,
     {},
     {{"repoPath", Repo}, {"filePath", String}, {"oldPath", OptString}},
     &cmd_get_file_diff,
     Writes::Nothing},
    {"compare_commits",
     Sync,
     {},
     {{"repoPath", Repo}, {"leftCommit", String}, {"rightCommit", String}},
     &cmd_compare_commits,
     Writes::Nothing},
    {"compare_branches",
     Sync,
     {},
     {{"repoPath", Repo}, {"leftBranch", String}, {"rightBranch", String}},
     &cmd_compare_branches,
     Writes::Nothing},
    {"get_file_preview",
     AsyncPool,
     {},
     {{"repoPath", Repo},
      {"filePath", String},
      {"oldPath", OptString},
      {"source", String},
      {"commitHash", OptString},
      {"parentHash", OptString}},
     &cmd_get_file_preview,
     Writes::Nothing},
    {"get_commit_detail",
     AsyncPool,
     {},
     {{"repoPath", Repo}, {"commitHash", String}},
     &cmd_get_commit_detail,
     Writes::Nothing,
     Worker,
     &text_get_commit_detail},
    {"inspect_repository",
     AsyncPool,
     {},
     {{"path", Repo}},
     &cmd_inspect_repository,
     // Settles a cherry-pick or revert Git left finished: its message file and sequence go.
     settling(Writes::WorkTree),
     Worker,
     &text_inspect_repository},
    {"get_commit_file_diff",
     Sync,
     {},
     {{"repoPath", Repo},
      {"commitHash", String},
      {"filePath", String},
      {"parentHash", OptString},
      {"oldPath", OptString}},
     &cmd_get_commit_file_diff,
     Writes::Nothing},
    {"list_lock_files", AsyncPool, {}, {{"repoPath", Repo}}, &cmd_list_lock_files, Writes::Nothing},
    {"remove_stale_lock",
     AsyncPool,
     {},
     {{"repoPath", Repo}, {"lockName", String}},
     &cmd_remove_stale_lock,
     Writes::Nothing,  // what it removes is a lock the gate would refuse
     WorkerWrite},
};

}  // namespace

// The handlers and the table are private to this source, so this is the way to reach them. The
// span points at a constant array with static lifetime and stays valid for the whole run.
std::span<const CommandDef> reading_command_rows() { return kRows; }

}  // namespace tw::git
