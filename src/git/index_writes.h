// One writer at a time per repository. Commands that change a repository's index (staging,
// unstaging, discarding, stashing, committing, resets) hold this turn for their whole
// sequence of Git runs, so two such commands of one repository never race for
// `index.lock` inside the application. Reads never take it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tw::git {

inline constexpr std::string_view kIndexBusyWithRebase =
    "Hay un rebase en curso en esta copia de trabajo. Espera a que termine antes de preparar, descartar o "
    "confirmar cambios.";

// Refuses while this application's own rebase rewrites the branch of the work tree holding
// `repo_path`: a stored in-place rebase whose Git run is under way ("rebasing"). Anything
// written to the index then would land in a rewritten commit. A rebase stopped at a conflict
// or an "edit" step leaves the index to the user. `data_dir` holds the stored rebases.
Status refuse_during_own_rebase(std::string_view data_dir, std::string_view repo_path);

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
