// Git's own files of a rebase run by its sequencer, in the "rebase-merge" folder of a work
// tree's Git folder (a linked worktree has its own), or by the apply backend, in its
// "rebase-apply" folder: read as they are, for the checks that find out where a rebase left by
// a killed Git stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "git/runner.h"

namespace tw::git::rebases {

// The absolute path of the "rebase-merge" folder of the work tree at `folder`, when it exists;
// none otherwise (no rebase, the apply backend's folder, or Git could not name it).
std::optional<std::string> rebase_merge_folder(std::string_view folder, GitRunner& git);

// The absolute path of the folder Git keeps the rebase of the work tree at `folder` in: its
// "rebase-merge" folder, or else its "rebase-apply" folder; none when neither exists.
std::optional<std::string> rebase_state_folder(std::string_view folder, GitRunner& git);

// Whether the file `later` was last written after `earlier` (both read to the nanosecond); false
// when either cannot be read.
bool written_after(const std::string& later, const std::string& earlier);

// A file of that folder as it is; none when it cannot be read (for instance missing).
std::optional<std::string> read_state_file(const std::string& state_folder, std::string_view name);

// A one-line file trimmed; none when missing or empty.
std::optional<std::string> read_state_line(const std::string& state_folder, std::string_view name);

// The mark the application leaves in the rebase's folder (rebase_state_folder) before it runs
// `git rebase --abort`. Git resets the index and the work tree to the start first and removes
// the folder last, with either backend, so a Git that dies in between leaves its rebase looking
// stopped, with the start's files staged: a continue would commit them as the step. While the
// mark stands, only the abort is offered. Git removes it with the folder; the abort removes it
// itself when Git refused without writing anything.
inline constexpr const char* kAbortBegunMark = "tarnwick-abort-begun";

// Whether the mark stands in the folder of the rebase Git keeps in `folder`.
bool abort_begun(std::string_view folder, GitRunner& git);

// Leaves the mark in the folder of the rebase Git keeps in `folder` (false only when that folder
// is there and the mark cannot be written: without a rebase there is nothing to mark), or
// removes it.
bool mark_abort_begun(std::string_view folder, GitRunner& git);
void clear_abort_mark(std::string_view folder, GitRunner& git);

// The mark the application leaves in the rebase's folder before it runs `git rebase --skip`,
// naming the step Git stopped on. Git's skip resets the index and the work tree to HEAD first
// and leaves the files of its stop as they were until it takes the next step, so a Git killed in
// between leaves a stop that reads as resolved with nothing: a continue would commit work staged
// afterwards as the very step the user chose to skip. The application removes the mark once its
// Git ends, and Git removes it with the folder.
inline constexpr const char* kSkipBegunMark = "tarnwick-skip-begun";

// Leaves the mark in the folder of the rebase Git keeps in `folder`, naming the step Git stopped
// on ("stopped-sha", else REBASE_HEAD); nothing when Git names no such step or the mark cannot be
// written (a skip without one answers as before).
void mark_skip_begun(std::string_view folder, GitRunner& git);
void clear_skip_mark(std::string_view folder, GitRunner& git);

// The commit the mark names, whole; none without a mark.
std::optional<std::string> skip_begun_on(std::string_view folder, GitRunner& git);

// The step Git stopped on in the rebase whose folder is `state`, whole: "stopped-sha", else
// REBASE_HEAD; none when Git names none.
std::optional<std::string> stopped_commit(std::string_view folder, const std::string& state, GitRunner& git);

// The full hash `revision` names as a commit in `folder`; none when it names none.
std::optional<std::string> commit_named(std::string_view folder, std::string_view revision, GitRunner& git);

}  // namespace tw::git::rebases
