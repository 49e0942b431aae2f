// The folder a clone is made in before it takes its name: a hidden sibling of the target,
// ".{name}.tarnwick-clone-{six letters and digits}", locked (an advisory lock on the folder
// itself) for as long as its clone runs. Git clones into it and it is renamed into place once
// Git has finished, so the target is either missing or a whole clone. A process killed during
// a clone leaves only that hidden folder, with nothing holding its lock; the next clone of the
// same name removes it. Any other folder, and one whose clone is still running, is left alone.
#pragma once

#include <string>

#include "core/result.h"

namespace tw::git {

class CloneFolder {
 public:
  // Makes and locks a new folder for a clone named `name` in `parent`.
  static Result<CloneFolder> make(const std::string& parent, const std::string& name);

  CloneFolder(CloneFolder&& other) noexcept;
  CloneFolder& operator=(CloneFolder&&) = delete;
  CloneFolder(const CloneFolder&) = delete;
  CloneFolder& operator=(const CloneFolder&) = delete;
  // Removes the folder and all in it unless it was moved into place.
  ~CloneFolder();

  const std::string& path() const { return path_; }

  // Renames the folder to `target`: a missing target is never replaced by anything else, an
  // existing one only while it is an empty folder. The error is the file system's.
  Status move_to(const std::string& target);

 private:
  CloneFolder(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_ = -1;
  bool moved_ = false;
};

// Removes the folders that killed clones named `name` left in `parent`: those named as
// CloneFolder names them, that are real folders, that hold nothing or a Git folder, and whose
// lock nobody holds.
void remove_leftover_clones(const std::string& parent, const std::string& name);

}  // namespace tw::git
