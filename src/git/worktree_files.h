// Opening a file of the working tree for reading, confined to the repository: links are
// resolved first and the target must stay inside the repository root.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tw::git {

enum class WorktreeOpen {
  Opened,        // fd and size are set
  RootUnusable,  // the root cannot be canonicalised
  Missing,       // the file cannot be found
  Outside,       // the resolved file lies outside the root
  NotRegular,    // metadata unreadable, a folder, a link or another special file
  Unreadable,    // a regular file (size set) that could not be opened
};

struct WorktreeFile {
  WorktreeOpen state = WorktreeOpen::Missing;
  int fd = -1;  // owned by the caller when Opened
  std::uint64_t size = 0;
};

WorktreeFile open_worktree_file(std::string_view root, std::string_view relative_path);

// Reads at most `limit` bytes from the fd and closes it; false on a read error.
bool read_and_close(int fd, std::uint64_t limit, std::string& out);

}  // namespace tw::git
