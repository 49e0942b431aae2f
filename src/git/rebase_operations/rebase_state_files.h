// Git's own files of a rebase run by its sequencer, in the "rebase-merge" folder of a work
// tree's Git folder (a linked worktree has its own): read as they are, for the checks that
// find out where a rebase left by a killed Git stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "git/runner.h"

namespace tw::git::rebases {

// The absolute path of the "rebase-merge" folder of the work tree at `folder`, when it exists;
// none otherwise (no rebase, the apply backend's folder, or Git could not name it).
std::optional<std::string> rebase_merge_folder(std::string_view folder, GitRunner& git);

// A file of that folder as it is; none when it cannot be read (for instance missing).
std::optional<std::string> read_state_file(const std::string& state_folder, std::string_view name);

// A one-line file trimmed; none when missing or empty.
std::optional<std::string> read_state_line(const std::string& state_folder, std::string_view name);

// The full hash `revision` names as a commit in `folder`; none when it names none.
std::optional<std::string> commit_named(std::string_view folder, std::string_view revision, GitRunner& git);

}  // namespace tw::git::rebases
