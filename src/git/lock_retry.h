// Another program (an editor's Git integration, a second client, a crashed Git) may hold
// a repository's index.lock for a moment. Git then refuses with "Unable to create
// '…/index.lock': File exists." A run of a command that takes that lock before it changes
// anything, and holds it to its end, is tried again for a short, bounded time before Git's
// message is reported. Commands made of several locked steps (stash, merge, rebase,
// cherry-pick, ...) are never repeated: a later step's refusal may follow earlier changes.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace tw::git {

// Git's refusal to take the index lock because the file exists.
bool is_index_lock_refusal(std::string_view standard_error);

// Whether the exit code is that of a Git killed by a signal (128 + the signal's number; Git's
// own failures exit with 1, 128 or 129).
bool killed_by_signal(int exit_code);

// Whether the lock file that refused a run (named in its standard error) is still there and
// nobody holds it, so waiting will not release it; `folder` is where Git ran.
bool lock_left_behind(std::string_view standard_error, std::string_view folder);

// Whether repeating the run after such a refusal is safe; `args` as given to the runner.
bool index_lock_retry_is_safe(const std::vector<std::string>& args);

// Whether `args` (as given to the runner) is a `git config` run that another Git's lock of the
// configuration file refused ("could not lock config file …"). `git config` takes that lock
// before it changes anything, so the run is repeated like an index lock's refusal.
bool config_lock_refused(const std::vector<std::string>& args, std::string_view standard_error);

// The pauses between attempts: growing, and together no longer than about three seconds.
const std::vector<std::chrono::milliseconds>& index_lock_pauses();

}  // namespace tw::git
