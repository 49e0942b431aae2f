// Files a way out of an operation takes out of a work tree are moved or copied, never deleted,
// into a folder of their own that its answer names: one folder per way out in
// "tarnwick-apartados" of the repository's Git folder (the one its linked worktrees share), which
// no reset or clean of Git touches and which outlives any worktree.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "git/runner.h"

namespace tw::git::operations {

inline constexpr const char* kSetAsideFolder = "tarnwick-apartados";

// Files a way out kept out of Git's reach, whole, at the same relative paths in `folder`, and
// the sentence that tells the user so.
struct SetAsideFiles {
  std::string folder;
  std::vector<std::string> paths;
  std::string notice;

  bool operator==(const SetAsideFiles&) const = default;
};

// {"folder": ..., "files": [...], "notice": ...}, as the answers carry it.
Json to_json(const SetAsideFiles& files);

// A new folder there for the files of one way out in the work tree `folder`, named by the
// operation's word (`prefix`: "rebase", "merge", "cherry-pick", "revert") and the time
// ("rebase-20250102-030405", then "-2", ...); none when it cannot be made.
std::optional<std::string> new_set_aside_folder(std::string_view folder, std::string_view prefix, GitRunner& git);

// The folder `name` there (letters, digits and "-" only), made when missing: the same folder
// again for an abort taken again after a process was killed in the middle of it. None when it
// cannot be made.
std::optional<std::string> set_aside_folder_named(std::string_view folder, std::string_view name, GitRunner& git);

// That folder when it is there already; none otherwise (nothing is made).
std::optional<std::string> existing_set_aside_folder(std::string_view folder, std::string_view name, GitRunner& git);

// Entries of a work tree (files, links, or folders whole) moved into a set-aside folder, at
// the same relative paths.
class SetAside {
 public:
  enum class Mode {
    Move,
    // An entry the system cannot move there because the folder lies on another file system is
    // copied whole instead, and its original stays where it is (for the removal that follows,
    // which takes it away with its worktree).
    MoveOrCopyAcross,
    // Every entry is copied, flushed to disk, and its original stays where it is until Git
    // takes it: a process killed before Git ran leaves both.
    Copy,
  };

  SetAside(std::string work_tree, std::string folder, Mode mode = Mode::Move)
      : work_tree_(std::move(work_tree)), folder_(std::move(folder)), mode_(mode) {}

  // Moves (or copies) the entry at `path` (relative, without a trailing "/"); false, with errno
  // set and nothing moved, when it cannot be.
  bool move(const std::string& path);

  // Puts every entry moved back where it was, never over one that is there now; a copy is
  // dropped only while its original is still in place (for Mode::Copy, still with the bytes
  // copied); the paths that stay in the folder. An emptied folder goes, and so does the folder
  // of all such folders when nothing else is there.
  std::vector<std::string> put_back();

  const std::vector<std::string>& moved() const { return moved_; }
  const std::string& folder() const { return folder_; }

 private:
  struct Entry {
    std::string path;
    bool copied = false;
    // A copy dropped only while its original still holds the bytes copied.
    bool compare = false;
  };
  // The folders left empty below the folder go, and with `whole` the folder itself too when
  // empty, and the folder of all such folders when nothing else is there.
  void remove_empty_folders(bool whole);

  std::string work_tree_;
  std::string folder_;
  Mode mode_ = Mode::Move;
  std::vector<Entry> entries_;
  std::vector<std::string> moved_;
};

// `notice` followed by `more`, a blank between them when both say something.
std::string joined_notice(std::string notice, std::string_view more);

// What two steps of one way out set aside, as one answer names it: the first folder with its
// files (or the second's when the first kept nothing), both notices.
std::optional<SetAsideFiles> both_set_aside(std::optional<SetAsideFiles> first, std::optional<SetAsideFiles> second);

// "a, b, c".
std::string listed(const std::vector<std::string>& paths);

// The system's description of an error number.
std::string system_error(int code);

}  // namespace tw::git::operations
