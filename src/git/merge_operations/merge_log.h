// Diagnostic lines of the merge coordinator, one per event on standard error (there is no log
// file): "[mosslantern][merge] operation={} source={} target={} status={} event={} detail={}"
// with the record's fields as they are at the moment of the call, unquoted.
#pragma once

#include <string>
#include <string_view>

#include "git/merge_operations/merge_operation.h"

namespace tw::git::merges {

// The line without its newline.
std::string merge_event_line(const MergeOperation& operation, std::string_view event, std::string_view detail);

// Writes the line and a newline to standard error in one write.
void log_merge_event(const MergeOperation& operation, std::string_view event, std::string_view detail);

}  // namespace tw::git::merges
