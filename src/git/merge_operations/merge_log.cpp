/*
 * Formats a merge record with an event word and detail into one diagnostic line and writes it out;
 * formatting stands apart, so the text can be had without writing.
 */
#include "git/merge_operations/merge_log.h"

#include <fmt/format.h>

#include <cstdio>

namespace tw::git::merges {

std::string merge_event_line(const MergeOperation& operation, std::string_view event, std::string_view detail) {
  return fmt::format("[mosslantern][merge] operation={} source={} target={} status={} event={} detail={}",
                     operation.operation_id, operation.source_branch, operation.target_branch, operation.status, event,
                     detail);
}

void log_merge_event(const MergeOperation& operation, std::string_view event, std::string_view detail) {
  // The write's result is ignored: a failed diagnostic does not reach the caller.
  std::string line = merge_event_line(operation, event, detail);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace tw::git::merges
