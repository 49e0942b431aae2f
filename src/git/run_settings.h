// What every Git run is given besides its own arguments: the user settings that would
// change output we read or hand back to Git, pinned to Git's defaults, and the environment
// changes. Kept in one place so no reader has to remember them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tw::git {

// "-c" pairs placed before the subcommand; a caller's own "-c" comes later and wins.
const std::vector<std::string>& pinned_config_args();

// Variables removed from the inherited environment before the pairs below are added.
const std::vector<std::string>& removed_environment();

// Pairs every run gets (a caller's own pairs come later and win).
const std::vector<std::pair<std::string, std::string>>& fixed_environment();

// True for the subcommands that only read the repository and never reach a remote, a hook or
// an editor. They are named by the first argument after any "-c name=value" settings (which
// our callers pin, as `core.quotePath`, and which make no reader prompt); any other leading
// option gives false. Such a run cannot prompt, so it needs no session of its own.
bool is_local_read(const std::vector<std::string>& args);

// Whether a live Git process, seen with its whole argument list (after the program), only
// reads: Git's own options ("-c k=v", "-C dir", "--git-dir dir", "--no-pager", ...) left out,
// the rest is a local read. Readers take no reference lock and change nothing a merge or a
// rebase keeps.
bool git_process_reads_only(const std::vector<std::string>& args);

}  // namespace tw::git
