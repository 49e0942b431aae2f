#include "git/working_tree/pick_records.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <vector>

#include "core/text.h"
#include "git/merge_operations/in_place_records.h"
#include "git/operations/operation_file.h"
#include "git/operations/operation_ids.h"
#include "git/operations/record_fields.h"
#include "git/operations/reset_blockers.h"
#include "git/operations/stop_work.h"
#include "git/repository_state.h"
#include "git/served_command.h"
#include "git/validators.h"
#include "git/working_tree/index_copy.h"
#include "git/working_tree/pick_messages.h"
#include "platform/local_files.h"
#include "platform/lock_holders.h"

namespace tw::git {
namespace {

using operations::kPickOperationFile;

Result<PickRecord> pick_record_from_json(const Json& value) {
  if (!value.is_object()) return Err(ErrKind::Io, "no es un objeto");
  operations::FieldReader read(value);
  PickRecord record;
  record.operation_id = read.text("operationId");
  record.repository = read.text("repository");
  record.verb = read.text("verb");
  record.commit = read.text("commit");
  record.branch = read.text("branch");
  record.head_before = read.text("headBefore");
  record.staged_tree = read.optional_text("stagedTree");
  record.owner_pid = static_cast<std::int64_t>(read.u64("ownerPid"));
  record.owner_start = read.u64("ownerStart");
  record.aborting = read.defaulted_boolean("aborting", false);
  record.message_hash = read.defaulted_text("messageHash", "");
  record.index_hash = read.defaulted_text("indexHash", "");
  record.undo_to = read.defaulted_text("undoTo", "");
  if (read.fault()) return Err(ErrKind::Io, *read.fault());
  if (record.verb != "cherry-pick" && record.verb != "revert") return Err(ErrKind::Io, "«verb» no es válido");
  return record;
}

Result<std::vector<PickRecord>> load_picks(std::string_view data_dir) {
  return operations::load_records<PickRecord>(data_dir, kPickOperationFile, pick_record_from_json);
}

// Rewrites the file without the records `drop` names, then with `add` when given; a file left
// without records is removed.
Status change_picks(std::string_view data_dir, const std::function<bool(const PickRecord&)>& drop,
                    const std::optional<PickRecord>& add) {
  auto lock = operations::lock_operation_file(data_dir, kPickOperationFile);
  if (!lock) return lock.err();
  auto records = load_picks(data_dir);
  if (!records) return records.err();
  std::erase_if(records.value(), drop);
  if (add) records.value().push_back(*add);
  if (!records.value().empty()) return operations::save_records(data_dir, kPickOperationFile, records.value());
  std::error_code failed;
  std::filesystem::remove(operations::data_path(data_dir, kPickOperationFile.name), failed);
  if (failed) return Err(ErrKind::Io, std::string(kPickOperationFile.write_failed) + failed.message());
  return ok_status();
}

Status drop_pick(std::string_view data_dir, const PickRecord& record) {
  return change_picks(
      data_dir, [&](const PickRecord& stored) { return stored.operation_id == record.operation_id; }, std::nullopt);
}

std::string current_branch(std::string_view root, GitRunner& git) {
  auto branch = trim_git_output(run_git(git, root, {"symbolic-ref", "-q", "HEAD"}));
  return branch ? branch.value() : std::string();
}

std::optional<std::string> commit_of(std::string_view root, const std::string& name, GitRunner& git) {
  auto hash =
      trim_git_output(run_git(git, root, {"rev-parse", "-q", "--verify", "--end-of-options", name + "^{commit}"}));
  if (!hash || hash.value().empty()) return std::nullopt;
  return std::move(hash).value();
}

// Git's own state of the record's pick: the commit its CHERRY_PICK_HEAD or REVERT_HEAD names.
std::optional<std::string> git_state_of(std::string_view root, const PickRecord& record, GitRunner& git) {
  return commit_of(root, record.verb == "revert" ? "REVERT_HEAD" : "CHERRY_PICK_HEAD", git);
}

// The tree of `name`, a commit.
std::optional<std::string> tree_of(std::string_view root, const std::string& name, GitRunner& git) {
  auto tree =
      trim_git_output(run_git(git, root, {"rev-parse", "-q", "--verify", "--end-of-options", name + "^{tree}"}));
  if (!tree || !validate_commit_hash(tree.value())) return std::nullopt;
  return std::move(tree).value();
}

// A commit of `tree` on `parent` that stands in for one side of the pick's merge. Its names and
// dates are fixed, so the same sides always give the same commit, and nothing refers to it.
std::optional<std::string> stand_in(std::string_view root, const std::string& tree,
                                    const std::optional<std::string>& parent, GitRunner& git) {
  GitCall call{std::string(root), {"commit-tree", "--no-gpg-sign", "-m", "tarnwick"}};
  if (parent) call.args.insert(call.args.end(), {"-p", *parent});
  call.args.push_back(tree);
  for (const char* who : {"AUTHOR", "COMMITTER"}) {
    const std::string prefix = std::string("GIT_") + who;
    call.env.insert(call.env.end(), {{prefix + "_NAME", "Tarnwick"},
                                     {prefix + "_EMAIL", "tarnwick@localhost"},
                                     {prefix + "_DATE", "1000000000 +0000"}});
  }
  auto commit = trim_git_output(run_git(git, call));
  if (!commit || !validate_commit_hash(commit.value())) return std::nullopt;
  return std::move(commit).value();
}

// Where Git keeps the message of the commit it is making (MERGE_MSG) for the work tree at `root`.
std::optional<std::string> merge_message_path(std::string_view root, GitRunner& git) {
  return git_file_path(root, "MERGE_MSG", git);
}

// The index file's path for the work tree at `root`, or none.
std::optional<std::string> index_path(std::string_view root, GitRunner& git) {
  auto path = repository_index_path(root, git);
  if (!path || path.value().empty()) return std::nullopt;
  return std::move(path).value();
}

// The bytes of Git's file at `path`, never through a link and never waiting on anything but a
// regular file; none when there is none to read.
std::optional<std::string> file_bytes(const std::string& path) {
  auto bytes = platform::read_whole_file(path, platform::WholeRead{false, platform::kAnyRegularFile.max_bytes});
  if (!bytes) return std::nullopt;
  return std::move(bytes).value();
}

// The object name of a regular file's bytes as they are (no filter of the work tree's), or none.
std::optional<std::string> bytes_hash(std::string_view root, const std::string& path, GitRunner& git) {
  std::error_code failed;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, failed))) return std::nullopt;
  auto hash = trim_git_output(run_git(git, root, {"hash-object", "--no-filters", "--", path}));
  if (!hash || hash.value().empty()) return std::nullopt;
  return std::move(hash).value();
}

// The message file Git left behind once the record's run ended, which Git would have removed
// itself: for a pick, the file holding the message of HEAD's commit (as it is, or as the commit
// cleaned it) when that commit is one on from the start (Git writes the file before the commit
// and removes it once the commit is made); for an abort, the file with exactly the bytes it had
// when the abort started (the stop's message, which the abort removes). Anything else is not
// the run's.
std::optional<std::string> left_message(std::string_view root, const PickRecord& record, GitRunner& git) {
  if (record.aborting && record.message_hash.empty()) return std::nullopt;
  const std::optional<std::string> path = merge_message_path(root, git);
  if (!path) return std::nullopt;
  if (record.aborting) return bytes_hash(root, *path, git) == record.message_hash ? path : std::nullopt;
  const std::optional<std::string> head = commit_of(root, "HEAD", git);
  if (!head || *head == record.head_before || commit_of(root, *head + "^1", git) != record.head_before)
    return std::nullopt;
  const std::optional<std::string> left = file_bytes(*path);
  const std::optional<std::string> message = message_of(root, *head, git);
  if (!left || left->empty() || !message) return std::nullopt;
  if (*left == *message) return path;
  // A stop's message carries its conflicts as comments, which the commit of its continue strips.
  GitCall strip{std::string(root), {"stripspace", "--strip-comments"}};
  strip.input = *left;
  auto stripped = run_git(git, strip);
  if (stripped && stripped.value() == *message) return path;
  return std::nullopt;
}

// The start of the sequence of picks Git keeps at `root` (a `cherry-pick A B` started elsewhere),
// none without one.
std::optional<std::string> sequence_start(std::string_view root, GitRunner& git) {
  const std::optional<std::string> path = git_file_path(root, "sequencer/head", git);
  if (!path) return std::nullopt;
  const std::optional<std::string> bytes = file_bytes(*path);
  if (!bytes) return std::nullopt;
  std::string start = trim_git_output(*bytes);
  if (!validate_commit_hash(start)) return std::nullopt;
  return start;
}

// An abort of a sequence of picks that reset HEAD to the sequence's start and removed Git's state
// of the pick, killed before it removed the sequence itself: only that is left to go.
bool sequence_left(std::string_view root, const PickRecord& record, const std::string& head, GitRunner& git) {
  return record.aborting && record.undo_to.empty() && sequence_start(root, git) == head;
}

// What the way back of a pick (`record`, its `undo_to` set) left at `root`, HEAD at `head` and
// Git's state of the pick `git_state`. It resets to the start, then removes Git's state and the
// message file: until Git's state is gone, or while the pick's result is still staged on the
// start, it did not end; once both are, only the message file may be left.
PickState undo_state(std::string_view root, const PickRecord& record, const std::string& head,
                     const std::optional<std::string>& git_state, GitRunner& git) {
  // HEAD moved elsewhere since: neither the pick's nor its start's to take back.
  if (head != record.undo_to && head != record.head_before) return PickState::None;
  if (git_state) return *git_state == record.commit ? PickState::AbortInterrupted : PickState::None;
  if (head != record.undo_to) return PickState::None;
  if (record.staged_tree && !merges::index_matches_head(root, git) &&
      merges::index_holds_tree(root, *record.staged_tree, git))
    return PickState::AbortInterrupted;
  return left_message(root, record, git) ? PickState::Finished : PickState::None;
}

// What the record's pick left at `root`.
PickState state_of(std::string_view root, const PickRecord& record, GitRunner& git) {
  platform::ProcessIdentity owner;
  owner.pid = record.owner_pid;
  owner.start_ticks = record.owner_start;
  if (platform::process_alive(owner)) return PickState::UnderWay;
  if (const std::optional<GateRefusal> gate = open_write_gate(); gate && gate->git_at_work) return PickState::UnderWay;
  // The branch the pick ran on is no longer checked out: its start is nothing to go back to.
  if (current_branch(root, git) != record.branch) return PickState::None;
  const std::optional<std::string> head = commit_of(root, "HEAD", git);
  if (!head) return PickState::None;
  const std::optional<std::string> git_state = git_state_of(root, record, git);
  if (!record.undo_to.empty()) return undo_state(root, record, *head, git_state, git);
  // An abort ends with Git's state of the pick gone; while it stays (and still names the pick
  // the abort was run on), the abort did not finish.
  if (record.aborting && git_state) return git_state == record.commit ? PickState::AbortInterrupted : PickState::None;
  // The run ended, Git's state of it gone, and Git was killed in its last steps with only its
  // message file left.
  if (!git_state && (left_message(root, record, git) || sequence_left(root, record, *head, git)))
    return PickState::Finished;
  if (record.aborting) return PickState::None;
  if (git_state) {
    // Git's state still names the record's commit while HEAD moved one commit on from the
    // start: Git made the pick's commit and was killed before it ended (a Git of the user's that
    // commits the pick removes that state).
    if (*git_state != record.commit || *head == record.head_before) return PickState::None;
    const std::optional<std::string> parent = commit_of(root, *head + "^1", git);
    return parent == record.head_before ? PickState::Committed : PickState::None;
  }
  // No state of Git's, the branch where it was, and the index holding exactly the tree the pick
  // stages (it was HEAD's at the start, or Git would have refused the pick): the staged changes
  // are the pick's result. Any other index holds the user's own work, which the way back would
  // reset: the record has nothing more to say.
  if (*head != record.head_before || !record.staged_tree) return PickState::None;
  if (merges::index_matches_head(root, git) || !merges::index_holds_tree(root, *record.staged_tree, git))
    return PickState::None;
  return PickState::Stranded;
}

}  // namespace

Json to_json(const PickRecord& record) {
  Json out = Json::object();
  out["operationId"] = record.operation_id;
  out["repository"] = record.repository;
  out["verb"] = record.verb;
  out["commit"] = record.commit;
  out["branch"] = record.branch;
  out["headBefore"] = record.head_before;
  out["stagedTree"] = optional_json(record.staged_tree);
  out["ownerPid"] = record.owner_pid;
  out["ownerStart"] = record.owner_start;
  out["aborting"] = record.aborting;
  out["messageHash"] = record.message_hash;
  out["indexHash"] = record.index_hash;
  out["undoTo"] = record.undo_to;
  return out;
}

std::optional<std::string> picked_tree(std::string_view root, const PickRun& run, GitRunner& git) {
  if (!run.fresh || !validate_commit_hash(run.commit)) return std::nullopt;
  const std::string commit(run.commit);
  // A root commit has no parent to take the change from: Git's merge then starts from an empty
  // tree, which is not computed here.
  const std::optional<std::string> parent_tree =
      tree_of(root, commit + "^" + std::to_string(run.mainline.value_or(1)), git);
  const std::optional<std::string> commit_tree = tree_of(root, commit, git);
  const std::optional<std::string> head_tree = tree_of(root, "HEAD", git);
  if (!parent_tree || !commit_tree || !head_tree) return std::nullopt;
  const bool revert = run.verb == "revert";
  const std::optional<std::string> base = stand_in(root, revert ? *commit_tree : *parent_tree, std::nullopt, git);
  if (!base) return std::nullopt;
  const std::optional<std::string> ours = stand_in(root, *head_tree, base, git);
  const std::optional<std::string> theirs = stand_in(root, revert ? *parent_tree : *commit_tree, base, git);
  if (!ours || !theirs) return std::nullopt;
  const platform::ChildOutcome merged =
      git.run(GitCall{std::string(root), {"merge-tree", "--write-tree", "--no-messages", *ours, *theirs}});
  if (merged.failure != platform::ChildFailure::None || merged.exit_code != 0) return std::nullopt;
  std::string tree = trim_git_output(merged.out.substr(0, merged.out.find('\n')));
  if (!validate_commit_hash(tree)) return std::nullopt;
  return tree;
}

namespace {

// What an abort is to remove of the stop (its message file) and the index it starts from, as
// they stand now, kept in `record`: to tell later whether the abort's Git got to either.
void note_abort_start(std::string_view root, PickRecord& record, GitRunner& git) {
  if (const std::optional<std::string> path = merge_message_path(root, git))
    record.message_hash = bytes_hash(root, *path, git).value_or(std::string());
  if (const std::optional<std::string> path = index_path(root, git))
    record.index_hash = bytes_hash(root, *path, git).value_or(std::string());
}

// `record`, owned by this process, becomes the only record of its repository.
Status store_pick(std::string_view data_dir, PickRecord& record) {
  const platform::ProcessIdentity self = platform::current_process();
  record.owner_pid = self.pid;
  record.owner_start = self.start_ticks;
  // Older records of this repository have been settled by the caller; none is kept beside it.
  return change_picks(
      data_dir, [&](const PickRecord& stored) { return stored.repository == record.repository; }, record);
}

// Runs `body` with the record of the pick or abort `run` is stored in `data_dir` while it runs.
Result<std::string> recorded_run(std::string_view data_dir, std::string_view root, const PickRun& run, bool aborting,
                                 GitRunner& git, const std::function<Result<std::string>()>& body) {
  if (data_dir.empty()) return body();
  const std::optional<std::string> head = commit_of(root, "HEAD", git);
  // Without a commit there is no start to go back to, and nothing to record.
  if (!head) return body();
  PickRecord record;
  record.operation_id = operations::new_pick_operation_id();
  record.repository = std::string(root);
  record.verb = std::string(run.verb);
  record.commit = std::string(run.commit);
  record.branch = current_branch(root, git);
  record.head_before = *head;
  record.aborting = aborting;
  if (aborting) note_abort_start(root, record, git);
  record.staged_tree = picked_tree(root, run, git);
  // What a fresh pick is to write to the message file, to tell later whether a file left is its.
  if (!aborting)
    if (const std::optional<std::string> message = pick_message(root, run, git))
      record.message_hash = blob_name(root, *message, git).value_or(std::string());
  if (auto stored = store_pick(data_dir, record); !stored) return stored.err();
  Result<std::string> ran = body();
  if (auto removed = drop_pick(data_dir, record); !removed) return removed.err();
  return ran;
}

Status remove_message_file(const std::string& path) {
  if (auto held = hold_write_to_row(kWritesState, fmt::format("removed «{}»", path)); !held) return held;
  std::error_code failed;
  std::filesystem::remove(path, failed);
  if (failed) return Err(ErrKind::Io, fmt::format("No se pudo eliminar «{}»: {}", path, failed.message()));
  return ok_status();
}

// Removes the message file Git left for the finished run, while it still holds what the run
// left there, then the record.
Status settle_finished_pick(std::string_view data_dir, std::string_view root, const PickRecord& record,
                            GitRunner& git) {
  if (const std::optional<std::string> path = left_message(root, record, git))
    if (auto removed = remove_message_file(*path); !removed) return removed;
  if (const std::optional<std::string> head = commit_of(root, "HEAD", git);
      head && sequence_left(root, record, *head, git))
    if (auto quit = run_git(git, root, {record.verb, "--quit"}); !quit) return quit.err();
  return drop_pick(data_dir, record);
}

// The message file a run whose record is dropped wrote and left: a pick stranded before its
// commit and then left behind (the user staged work of their own beside its result, or reset
// it), or its way back killed before it removed the file. Nothing else removes it, and the next
// commit made with Git's editor would take the pick's message. It goes only while it is provably
// the run's (exactly the bytes the record expects), Git keeps no operation it may belong to (a
// merge, a rebase, a cherry-pick or a revert of the user's writes its own), no Git was at work
// when the record was read, and none is writing the file; anything else is kept as it is.
Status remove_dropped_message(std::string_view root, const PickRecord& record, GitRunner& git) {
  if (record.message_hash.empty()) return ok_status();
  const RepositoryState state = read_repository_state(root, git);
  if (state.merge || state.rebase || state.cherry_pick || state.revert) return ok_status();
  const std::optional<std::string> path = merge_message_path(root, git);
  if (!path) return ok_status();
  std::error_code unread;
  if (std::filesystem::exists(std::filesystem::symlink_status(*path + ".lock", unread)) ||
      bytes_hash(root, *path, git) != record.message_hash)
    return ok_status();
  return remove_message_file(*path);
}

}  // namespace

Result<std::string> recorded_pick(std::string_view data_dir, std::string_view root, const PickRun& run, GitRunner& git,
                                  const std::function<Result<std::string>()>& pick) {
  return recorded_run(data_dir, root, run, false, git, pick);
}

Result<std::string> recorded_abort(std::string_view data_dir, std::string_view root, std::string_view verb,
                                   std::string_view commit, GitRunner& git,
                                   const std::function<Result<std::string>()>& abort) {
  return recorded_run(data_dir, root, PickRun{verb, commit}, true, git, abort);
}

Result<FoundPick> find_pick(std::string_view data_dir, std::string_view root, GitRunner& git) {
  auto records = load_picks(data_dir);
  if (!records) return records.err();
  auto found = std::find_if(records.value().rbegin(), records.value().rend(),
                            [&](const PickRecord& record) { return record.repository == root; });
  if (found == records.value().rend()) return FoundPick{};
  FoundPick pick{state_of(root, *found, git), *found};
  // What is settled as it is read waits while the gate is shut (a lock file left where Git's
  // state is written): meanwhile the pick reads as having nothing more to say, and its record
  // stays for the read after.
  const bool settles = pick.state == PickState::Finished || pick.state == PickState::None;
  if (settles && open_write_gate()) return FoundPick{};
  if (pick.state == PickState::Finished) {
    if (auto settled = settle_finished_pick(data_dir, root, *found, git); !settled) return settled.err();
    return FoundPick{};
  }
  if (pick.state == PickState::None) {
    if (auto removed = remove_dropped_message(root, *found, git); !removed) return removed.err();
    if (auto dropped = drop_pick(data_dir, *found); !dropped) return dropped.err();
    pick.record.reset();
  }
  return pick;
}

Result<std::string> undo_recorded_pick(std::string_view data_dir, std::string_view root, const PickRecord& record,
                                       GitRunner& git) {
  // The way back's own record, so that one killed on its way is read as an abort to run again:
  // a pick's is made from it (HEAD now, the start to go back to), a way back's is carried on.
  PickRecord undo = record;
  if (undo.undo_to.empty()) {
    const std::optional<std::string> head = commit_of(root, "HEAD", git);
    if (!head) return Err(ErrKind::Validation, "No hay un commit en HEAD.");
    undo.undo_to = record.head_before;
    undo.head_before = *head;
    undo.aborting = true;
    note_abort_start(root, undo, git);
  }
  // The start is read back from the record: a hash, never taken for an option or a path.
  if (auto valid = validate_commit_hash(undo.undo_to); !valid) return valid.err();
  // An edit of the user's to a file the pick staged would stop Git's reset: said before Git runs,
  // with the way out that keeps it.
  if (auto free = operations::refuse_edits_over_staged(
          root, undo.undo_to, record.verb,
          fmt::format(", o termina el {} conservando el índice y tus archivos tal como están", record.verb), git);
      !free)
    return free.err();
  // What the user staged beside the pick's result is copied aside first: the reset takes it.
  auto kept = operations::keep_stopped_work(
      root, {operations::WayOutReset::Merge, undo.undo_to, {}, record.verb, "abortar el " + record.verb}, git);
  if (!kept) return kept.err();
  undo.operation_id = operations::new_pick_operation_id();
  if (auto stored = store_pick(data_dir, undo); !stored)
    return operations::refused_after_keeping(stored.err(), kept.value(), git);
  auto reset = trim_git_output(run_git(git, root, {"reset", "-q", "--merge", undo.undo_to, "--"}));
  // Refused, Git changed nothing: what was recorded before stays, to be read as it was.
  if (auto restored = change_picks(
          data_dir, [&](const PickRecord& stored) { return stored.operation_id == undo.operation_id; },
          reset ? std::nullopt : std::optional<PickRecord>(record));
      !restored)
    return restored.err().with_message(operations::output_after_keeping(kept.value(), restored.error()));
  if (!reset) return operations::refused_after_keeping(reset.err(), kept.value(), git);
  return operations::output_after_keeping(kept.value(), std::move(reset).value());
}

Result<std::string> quit_recorded_pick(std::string_view data_dir, std::string_view root, const PickRecord& record,
                                       GitRunner& git) {
  if (auto quit = run_git(git, root, {record.verb, "--quit"}); !quit) return quit.err();
  if (auto removed = remove_dropped_message(root, record, git); !removed) return removed.err();
  if (auto dropped = drop_pick(data_dir, record); !dropped) return dropped.err();
  return fmt::format("El {} terminó sin volver atrás: el índice y tus archivos quedan tal como estaban.", record.verb);
}

Result<std::string> settle_committed_pick(std::string_view data_dir, std::string_view root, const PickRecord& record,
                                          GitRunner& git) {
  if (auto quit = run_git(git, root, {record.verb, "--quit"}); !quit) return quit.err();
  if (auto dropped = drop_pick(data_dir, record); !dropped) return dropped.err();
  return fmt::format("El {} ya estaba confirmado; se limpió el estado que Git había dejado pendiente.", record.verb);
}

namespace {

// Within an interrupted abort whose index was rewritten: the abort of a sequence resets HEAD, the
// index and the files to the sequence's start, and Git was killed before HEAD moved. True when
// nothing is left to move (no sequence, or HEAD there), or once HEAD is moved there; false when
// the index does not hold the start wherever HEAD differs from it (the reset not written, the
// abort to run again).
Result<bool> finish_sequence_reset(std::string_view root, const PickRecord& record, GitRunner& git) {
  const std::optional<std::string> start = sequence_start(root, git);
  if (!start) return true;
  const std::optional<std::string> head = commit_of(root, "HEAD", git);
  if (head == start) return true;
  if (head != record.head_before) return false;
  auto moved = operations::changed_paths(
      root, {"diff-tree", "-r", "-z", "--name-only", "--no-renames", *head, *start, "--"}, git);
  if (!moved) return moved.err();
  auto staged = operations::changed_paths(
      root, {"diff-index", "--cached", "-z", "--name-only", "--no-renames", *start, "--"}, git);
  if (!staged) return staged.err();
  std::vector<std::string> both;
  std::set_intersection(moved.value().begin(), moved.value().end(), staged.value().begin(), staged.value().end(),
                        std::back_inserter(both));
  if (!both.empty()) return false;
  // What Git's reset would have written last, ORIG_HEAD and HEAD (only from where it stood), the
  // index and Git's state kept as they are.
  if (auto orig = run_git(git, root, {"update-ref", "--no-deref", "ORIG_HEAD", *head}); !orig) return orig.err();
  if (auto moved_head = run_git(git, root, {"update-ref", "-m", "reset: moving to " + *start, "HEAD", *start, *head});
      !moved_head)
    return moved_head.err();
  return true;
}

}  // namespace

Result<bool> finish_interrupted_abort(std::string_view data_dir, std::string_view root, const PickRecord& record,
                                      GitRunner& git) {
  // Git's abort resets the index and the files in one write, which leaves no conflict; until it
  // has, the index is the one the abort started from (the same bytes), and the abort runs again.
  auto unmerged = run_git(git, root, {"ls-files", "--unmerged", "-z"});
  if (!unmerged) return unmerged.err();
  if (!unmerged.value().empty() || record.index_hash.empty()) return false;
  const std::optional<std::string> index = index_path(root, git);
  if (!index || bytes_hash(root, *index, git) == record.index_hash) return false;
  if (auto moved = finish_sequence_reset(root, record, git); !moved || !moved.value()) return moved;
  // The reset is done; what is staged now was staged since, by the user. Only Git's state of the
  // pick is left to go, as the abort's last step removes it.
  if (auto quit = run_git(git, root, {record.verb, "--quit"}); !quit) return quit.err();
  if (auto dropped = drop_pick(data_dir, record); !dropped) return dropped.err();
  return true;
}

std::string stranded_pick_text(std::string_view verb) {
  return fmt::format(
      "Git detuvo este {0} antes de crear su commit y no conserva su estado, así que no se puede continuar. Aborta el "
      "{0} para volver al punto de partida; tus cambios sin preparar y tus archivos sin seguimiento se conservan. O "
      "termina el {0} conservando el índice y tus archivos tal como están.",
      verb);
}

std::string interrupted_abort_text(std::string_view verb) {
  return fmt::format(
      "Git se detuvo mientras abortaba este {0}, así que no se puede continuar. Aborta el {0} de nuevo para volver al "
      "punto de partida; tus cambios sin preparar y tus archivos sin seguimiento se conservan. O termina el {0} "
      "conservando el índice y tus archivos tal como están.",
      verb);
}

}  // namespace tw::git
