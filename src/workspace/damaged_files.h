// Our own files that cannot be read: a copy of each damaged version is kept beside it
// before anything may replace it, and the message that reports the damage names both the
// file and the copy, so the interface can tell the user where their data went.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tw::workspace {

// Keeps `contents` as "{stem}.damaged.{extension}" in `folder`, or, when that name holds
// other contents, as "{stem}.damaged-2.{extension}", "-3" and so on: a copy is never
// overwritten, and contents already kept are not copied twice. Answers the copy's path.
Result<std::string> keep_damaged_copy(const std::string& folder, std::string_view stem, std::string_view extension,
                                      std::string_view contents);

// The message of a read that found `file` damaged, followed by where the file is and where
// its copy was kept (or why no copy could be kept).
std::string damaged_file_report(const std::string& message, const std::string& file, const Result<std::string>& copy);

// Removes what interrupted saves left in `folder`: the temporary files of our replaced
// files and of kept copies last changed before `older_than` (so a save that another running
// instance is making right now is left to finish). Anything else is left alone.
void remove_interrupted_saves(const std::string& folder, std::time_t older_than);

}  // namespace tw::workspace
