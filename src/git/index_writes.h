// One writer at a time per repository. Commands that change a repository's index (staging,
// unstaging, discarding, stashing, committing, resets) hold this turn for their whole
// sequence of Git runs, so two such commands of one repository never race for
// `index.lock` inside the application. Reads never take it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tw::git {

class IndexWriteTurn {
 public:
  // Waits for the repository's turn. The key is the work tree holding the folder, made
  // absolute and normalised, so every spelling of one repository (a trailing "/", ".",
  // "..", a symbolic link, a subfolder) shares its turn.
  explicit IndexWriteTurn(std::string_view repo_path);
  IndexWriteTurn(const IndexWriteTurn&) = delete;
  IndexWriteTurn& operator=(const IndexWriteTurn&) = delete;

 private:
  std::shared_ptr<std::mutex> mutex_;
  std::unique_lock<std::mutex> lock_;
};

}  // namespace tw::git
