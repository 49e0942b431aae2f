// Discarding the change of a submodule: `git restore` leaves a submodule's folder as it is,
// so the submodule is checked out again at the commit the index records for it.
#pragma once

#include <string>

#include "core/result.h"
#include "git/runner.h"
#include "git/working_tree/file_target.h"

namespace tw::git {

// Whether the index records a submodule (a gitlink) at exactly this path.
bool is_submodule_entry(const std::string& root, const std::string& path, GitRunner& git);

// Puts a checked-out submodule back at its recorded commit. What cannot be put back is said,
// never skipped: changes or new files inside the submodule (Tarnwick does not discard work
// of another repository from here), or a recorded commit the submodule does not have.
Status discard_submodule(const CheckedTarget& target, GitRunner& git);

}  // namespace tw::git
