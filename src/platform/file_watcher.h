// The file-system change watcher: recursive over one folder, calling a handler on its own
// thread for every change notification or watch error. The handler must not block.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"

namespace tw::platform {

enum class FileEventKind {
  Access,  // opened, read or closed without change
  Change,  // created, written, removed, renamed or its attributes changed
  Error,   // the watcher lost events or could not follow a new folder
};

struct FileEvent {
  FileEventKind kind = FileEventKind::Change;
  std::vector<std::string> paths;  // absolute paths that changed (none for an error)
  std::string error;               // the watcher's description, for Error
};

using FileEventHandler = std::function<void(FileEvent)>;
// Whether the folder at this absolute path should be followed (its own entries watched).
using FolderFilter = std::function<bool(const std::string& folder)>;

class FileWatcher {
 public:
  virtual ~FileWatcher() = default;
  // Watches `folder` and every folder below it that `follow` accepts, also folders created
  // later. The error is the operating system's description.
  virtual Status watch_recursive(const std::string& folder, FolderFilter follow) = 0;
  // Folders watched right now.
  virtual std::size_t watched_folders() const = 0;
};

// Starts the watcher's own thread; stopping it and releasing its resources is the
// destructor's job, which waits for that thread.
Result<std::unique_ptr<FileWatcher>> create_file_watcher(FileEventHandler handler);

}  // namespace tw::platform
