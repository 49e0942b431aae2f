// Files a way out of a rebase takes out of a work tree are moved, never deleted, into a folder
// of their own that its answer names: one folder per abort in "tarnwick-apartados" of the
// repository's Git folder (the one its linked worktrees share), which no reset or clean of Git
// touches and which outlives any worktree.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/runner.h"

namespace tw::git::rebases {

inline constexpr const char* kSetAsideFolder = "tarnwick-apartados";

// A new folder there for the files of one abort in the work tree `folder`, named by the time
// ("rebase-20250102-030405", then "-2", ...); none when it cannot be made.
std::optional<std::string> new_set_aside_folder(std::string_view folder, GitRunner& git);

// The folder `name` there (letters, digits and "-" only), made when missing: the same folder
// again for an abort taken again after a process was killed in the middle of it. None when it
// cannot be made.
std::optional<std::string> set_aside_folder_named(std::string_view folder, std::string_view name, GitRunner& git);

// Entries of a work tree (files, links, or folders whole) moved into a set-aside folder, at
// the same relative paths.
class SetAside {
 public:
  // With `copy_across`, an entry the system cannot move there because the folder lies on
  // another file system is copied whole instead, and its original stays where it is (for the
  // removal that follows, which takes it away with its worktree).
  SetAside(std::string work_tree, std::string folder, bool copy_across = false)
      : work_tree_(std::move(work_tree)), folder_(std::move(folder)), copy_across_(copy_across) {}

  // Moves the entry at `path` (relative, without a trailing "/"); false, with errno set and
  // nothing moved, when it cannot be.
  bool move(const std::string& path);

  // Puts every entry moved back where it was, never over one that is there now (a copy is
  // dropped while its original is still in place); the paths that stay in the folder. An
  // emptied folder goes, and so does the folder of all such folders when nothing else is there.
  std::vector<std::string> put_back();

  const std::vector<std::string>& moved() const { return moved_; }
  const std::string& folder() const { return folder_; }

 private:
  struct Entry {
    std::string path;
    bool copied = false;
  };
  void remove_empty_folders();

  std::string work_tree_;
  std::string folder_;
  bool copy_across_ = false;
  std::vector<Entry> entries_;
  std::vector<std::string> moved_;
};

// "a, b, c".
std::string listed(const std::vector<std::string>& paths);

// The system's description of an error number.
std::string system_error(int code);

}  // namespace tw::git::rebases
