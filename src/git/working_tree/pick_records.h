// The record of a cherry-pick or a revert this application runs in the user's work tree (a start,
// or the continue of one Git stopped), stored in the data folder while its Git runs and removed
// once that run has ended, whatever it answered. A record found later names a process of the
// application that died while its Git ran, and says where the branch stood before: Git may have
// been killed too, and left either
// - the pick's result staged on the branch's start with nothing of Git's to explain it (a revert
//   writes REVERT_HEAD only when it stops on conflicts): stranded, and only the way back to the
//   start is offered, which keeps the user's unstaged changes and untracked files. That is so only
//   while the index holds exactly the tree the record kept, the one the pick stages: any other
//   index holds work the user staged since (beside the result, or after a reset), which the way
//   back would lose, and the record is dropped instead; or
// - the pick's commit made and Git's state (CHERRY_PICK_HEAD, REVERT_HEAD) still there, Git
//   killed in its post-commit hook: committed, so a continue must not commit it again and an
//   abort must take that commit back, not report an abort while the pick stays; or
// - the pick's commit made on the branch's start and Git's state gone, but its message file
//   (MERGE_MSG) left with that commit's message, Git killed in the last steps after its commit:
//   finished, and settled as it is read, as Git would have ended (the message file goes, so no
//   later commit takes the pick's message).
// The abort of a pick Git stopped is recorded too (`aborting`): found with Git's state of that
// pick still there, Git was killed on its way back (the index and files perhaps already reset,
// so that nothing of the pick is staged any more), and only the abort, run again, finishes it;
// found with Git's state gone but the stop's message file left as the abort found it, the abort
// is finished and settled as it is read, as a finished pick is.
// The way back of a stranded or committed pick is recorded as such an abort too, with the start it
// goes back to (`undo_to`): found with Git's state of the pick still there, or with the pick's
// result still staged on the start, it was killed before it ended and only the way back, run
// again, finishes it; found with neither, it is finished and settled as it is read.
// Anything else is Git's own state (a stop on conflicts) or no state at all, and the record
// has nothing more to say: it is dropped, and with it the message file its run wrote and left
// (a stranded pick the user staged work beside, or whose way back was killed before its end),
// while that file is provably the run's and nothing of Git's may still want it. A record whose
// process is alive belongs to a run under way, and one whose Git still works (in a hook, after
// the application died) is read once that Git ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

struct PickRecord {
  std::string operation_id;
  std::string repository;   // the repository's top folder
  std::string verb;         // "cherry-pick" or "revert"
  std::string commit;       // the commit picked or reverted
  std::string branch;       // the branch checked out at the start; empty on a detached HEAD
  std::string head_before;  // HEAD's commit at the start
  // The tree the pick stages on that start when it ends without conflicts, computed before Git
  // ran; none for a continue (Git commits the index the user resolved), an abort, or when it has
  // conflicts.
  std::optional<std::string> staged_tree;
  // A fresh pick's `message_hash` names the message Git is to write to its message file for it
  // (pick_messages.h), empty when that cannot be told.
  bool aborting = false;     // the run is the abort of the pick Git stopped, not the pick
  std::string message_hash;  // an abort's: the object name of Git's message file at its start
  std::string index_hash;    // an abort's: the object name of the index file's bytes at its start
  std::string undo_to;       // a way back's: the start it resets the branch to (head_before is HEAD at its start)
  std::int64_t owner_pid = 0;
  std::uint64_t owner_start = 0;  // the owner's start time in clock ticks since boot
};

Json to_json(const PickRecord& record);

// What a record found for a repository says of it now.
enum class PickState : std::uint8_t {
  None,              // no record, or one with nothing more to say (dropped)
  UnderWay,          // its process is alive, or a Git still works there: nothing can be read yet
  Stranded,          // the result staged on the start, nothing else to explain it
  Committed,         // the commit made, Git's state left
  Finished,          // the commit made and Git's state gone, its message file left (settled as read)
  AbortInterrupted,  // the abort of Git's stopped pick killed before it removed Git's state
};

struct FoundPick {
  PickState state = PickState::None;
  std::optional<PickRecord> record;
};

// A run of Git's `verb` ("cherry-pick" or "revert") on `commit`: `fresh` when Git starts it (it
// then stages its result on HEAD; a merge's revert goes back to the parent `mainline` names), not
// when it continues one Git stopped.
struct PickRun {
  std::string_view verb;
  std::string_view commit;
  bool fresh = false;
  std::optional<std::uint64_t> mainline;
};

// The tree a fresh `run` stages on HEAD at `root` when it ends without conflicts: the same
// three-way merge (from the commit's parent to the commit for a cherry-pick, the other way for a
// revert), computed by `merge-tree` between stand-in commits that share that base, so that
// neither the index nor the work tree is touched. None when it has conflicts or Git cannot tell.
std::optional<std::string> picked_tree(std::string_view root, const PickRun& run, GitRunner& git);

// Runs `pick` (Git's `run` in the work tree at `root`) with its record stored in `data_dir` while
// it runs; an empty `data_dir` keeps no record. A record that cannot be stored stops the run
// before Git starts.
Result<std::string> recorded_pick(std::string_view data_dir, std::string_view root, const PickRun& run, GitRunner& git,
                                  const std::function<Result<std::string>()>& pick);

// Runs `abort` (Git's abort of the `verb` it stopped on `commit` at `root`) with its record stored
// in `data_dir` while it runs, as recorded_pick does.
Result<std::string> recorded_abort(std::string_view data_dir, std::string_view root, std::string_view verb,
                                   std::string_view commit, GitRunner& git,
                                   const std::function<Result<std::string>()>& abort);

// The record of the repository at `root`, read against the repository as it is now. A record
// with nothing more to say is dropped (the message file its run left removed first, as above); a
// finished one is settled (the message file Git left for that very commit removed, then the
// record) and then has nothing more to say either.
Result<FoundPick> find_pick(std::string_view data_dir, std::string_view root, GitRunner& git);

// The way back of a stranded or committed pick, or the rerun of one interrupted: the index and
// the files it changed go back to the branch's start (`git reset --merge`, which keeps the user's
// other unstaged changes and untracked files), Git's state goes with it, and so does the record.
// A file the user changed since the pick staged it refuses it before Git runs (kind
// WouldOverwrite, the files named, nothing changed). While Git resets, the record is that of the
// way back; a refusal puts the pick's record back as it was. Git's output trimmed.
Result<std::string> undo_recorded_pick(std::string_view data_dir, std::string_view root, const PickRecord& record,
                                       GitRunner& git);

// The end of a recorded pick that keeps what it left: Git's state of it goes (`git <verb>
// --quit`, which leaves the branch, the index and the files as they are), the message file its
// run wrote goes while it is provably the run's, and so does the record. Nothing of the index or
// the work tree changes. The sentence that says so.
Result<std::string> quit_recorded_pick(std::string_view data_dir, std::string_view root, const PickRecord& record,
                                       GitRunner& git);

// The end of a committed pick: Git's leftover state goes (`git <verb> --quit`, which leaves the
// branch, the index and the files as they are), and so does the record; the sentence that says so.
Result<std::string> settle_committed_pick(std::string_view data_dir, std::string_view root, const PickRecord& record,
                                          GitRunner& git);

// The end of an abort interrupted after its Git reset the index and the files (no conflict left,
// the index no longer the bytes it started from): only Git's state of the pick goes (`git <verb>
// --quit`), so that what the user staged since stays, and the record goes; true. The abort of a
// sequence of picks resets to the sequence's start: the index holding that start wherever HEAD
// differs from it, only HEAD is left to move there first, as Git's abort would have. False, with
// nothing done, when the reset had not been written: the abort is to run again.
Result<bool> finish_interrupted_abort(std::string_view data_dir, std::string_view root, const PickRecord& record,
                                      GitRunner& git);

// Why a stranded pick cannot be continued ("revert" or "cherry-pick").
std::string stranded_pick_text(std::string_view verb);

// Why a pick whose abort was interrupted cannot be continued.
std::string interrupted_abort_text(std::string_view verb);

}  // namespace tw::git
