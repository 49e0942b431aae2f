// The mark this process puts in the environment of every Git it starts, which every program
// that Git starts in turn (a hook, a transport helper, a Git of a hook's) inherits: the
// programs that carry it are this process's own work, under way now, and are told apart from
// any other's (a Git left running by a process of the application that died, whose mark names
// that process; a Git the user runs in a terminal, which carries none). Only the processes of
// this user can be read; another user's never carries the mark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw::platform {

// The environment variable and its value for this process (its number and its start time, so a
// later process given the same number has another mark).
const std::pair<std::string, std::string>& own_mark();

// Whether the live process `pid` carries this process's mark.
bool carries_own_mark(std::int64_t pid);

// Whether the live process `pid` carries `entry` ("NAME=value") in the environment it started
// with; false for one gone, or another user's.
bool carries_mark(std::int64_t pid, std::string_view entry);

// The arguments (after the program) of every live process that carries this process's mark,
// less those a live process without it has too: a Git an earlier process of the application
// left running, or one started in a terminal, may run the very command one of ours runs, and
// must not be passed over with it.
std::vector<std::vector<std::string>> own_marked_arguments();

// The same looks over a folder laid out as /proc is.
bool carries_own_mark(const std::string& proc, std::int64_t pid);
std::vector<std::vector<std::string>> own_marked_arguments(const std::string& proc);

}  // namespace tw::platform
