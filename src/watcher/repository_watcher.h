// One running watch of a repository folder: the change watcher feeding the debounce thread,
// which announces "repository-changed" with the repository path.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/result.h"
#include "watcher/mailbox.h"

namespace tw::watcher {

inline constexpr const char* kRepositoryChangedEvent = "repository-changed";

class RepositoryWatcher {
 public:
  using Announce = std::function<void(const std::string& path)>;

  // Watches `canonical_folder` recursively and announces `path` after each burst of
  // relevant changes. The error is the full user message of the step that failed.
  static Result<std::shared_ptr<RepositoryWatcher>> start(std::string path, const std::string& canonical_folder,
                                                          Announce announce);

  RepositoryWatcher(std::string path, std::shared_ptr<Mailbox> mailbox);
  // Letting go of a watcher that was never stopped ends its thread too.
  ~RepositoryWatcher();
  RepositoryWatcher(const RepositoryWatcher&) = delete;
  RepositoryWatcher& operator=(const RepositoryWatcher&) = delete;

  const std::string& path() const { return path_; }

  // Sends the stop message and waits for the debounce thread (and with it the change
  // watcher) to end. Never call it while holding the manager's lock.
  void stop();

 private:
  std::string path_;
  std::shared_ptr<Mailbox> mailbox_;
  std::thread thread_;
};

}  // namespace tw::watcher
