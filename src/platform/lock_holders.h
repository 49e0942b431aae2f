// Who may still be using a lock file that Git left: the live processes that keep it open, and
// the live Git processes working in a repository (Git keeps an index lock open while it holds
// it, but closes a reference's lock file before it renames it into place). A Git process works
// in a repository through its working folder, its own options ("-C", "--git-dir",
// "--work-tree"), its environment (GIT_DIR, GIT_WORK_TREE, GIT_COMMON_DIR, ...) or the files it
// keeps open, so all of these are looked at. Only processes whose entries under /proc this user
// may read are seen whole. A Git process of another user whose entries cannot be read is judged
// by what can be: one whose user may write none of the folders looked at never works in them,
// one whose command line shows a reader is passed over, and any other counts as one that may
// hold the lock. A process may end at any moment of the look: one that is gone is passed over.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tw::platform {

// Whether a live process has `path` open (a link to it among its open file descriptors).
bool file_open_by_a_process(const std::string& path);

// Whether a live Git process (its program named git or git-*) works in one of `folders` or a
// folder below it, or is one whose entries this user may not read. A process whose arguments
// (after the program) `harmless` accepts is passed over.
bool git_process_works_in(const std::vector<std::string>& folders,
                          const std::function<bool(const std::vector<std::string>&)>& harmless);

// What is known of a Git process seen at work, for the sentence that says what is waited on.
struct GitAtWork {
  std::int64_t pid = 0;
  std::string user;     // its user's name, or number; "" when unknown
  std::string command;  // its command line, shortened; "" when it cannot be read
};

// The first Git process git_process_works_in would count, with what is known of it.
std::optional<GitAtWork> git_process_working_in(const std::vector<std::string>& folders,
                                                const std::function<bool(const std::vector<std::string>&)>& harmless);

// The same, passing over every process `passed_over` takes by its id (this application's own
// runs, say).
std::optional<GitAtWork> git_process_working_in(const std::vector<std::string>& folders,
                                                const std::function<bool(const std::vector<std::string>&)>& harmless,
                                                const std::function<bool(std::int64_t)>& passed_over);

// The same looks over a folder laid out as /proc is (`proc` is "/proc" above).
bool file_open_by_a_process(const std::string& proc, const std::string& path);
bool git_process_works_in(const std::string& proc, const std::vector<std::string>& folders,
                          const std::function<bool(const std::vector<std::string>&)>& harmless);
std::optional<GitAtWork> git_process_working_in(const std::string& proc, const std::vector<std::string>& folders,
                                                const std::function<bool(const std::vector<std::string>&)>& harmless);
std::optional<GitAtWork> git_process_working_in(const std::string& proc, const std::vector<std::string>& folders,
                                                const std::function<bool(const std::vector<std::string>&)>& harmless,
                                                const std::function<bool(std::int64_t)>& passed_over);

// Where the subcommand of a Git command line (the arguments after the program) stands: the
// first argument after Git's own options ("-C dir", "-c name=value", "--git-dir dir",
// "--no-pager", ...); the arguments' count when there is none.
std::size_t git_subcommand_index(const std::vector<std::string>& args);

// This process, as the kernel tells it apart from a later one with the same number.
struct ProcessIdentity {
  std::int64_t pid = 0;
  std::uint64_t start_ticks = 0;  // the start time in clock ticks since boot
};

// The running process's identity.
ProcessIdentity current_process();

// Whether the process `who` names is still alive (same number, same start).
bool process_alive(const ProcessIdentity& who);

}  // namespace tw::platform
