// The change watcher over inotify: one watch per followed folder, new folders followed as
// they appear, one reader thread that sleeps in poll() until inotify or the stop signal wakes it.
#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/file_watcher.h"

namespace tw::platform {
namespace {

// IN_ONLYDIR makes adding a watch fail with ENOTDIR on anything but a folder, and IN_DONT_FOLLOW
// keeps a link from standing in for its target.
constexpr std::uint32_t kWatchMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_DELETE_SELF |
                                     IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

std::string os_error(int code) { return std::system_category().message(code); }

// A folder that could not be watched or read: gone (or no folder), or unreadable.
ErrKind missing_kind(int code) { return code == ENOENT || code == ENOTDIR ? ErrKind::NotFound : ErrKind::Io; }

std::string join(const std::string& folder, std::string_view name) {
  std::string out = folder;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// Some file systems leave the type as DT_UNKNOWN, and then lstat decides. Links are not followed,
// so a link to a folder is no folder here and cannot lead the walk into a loop.
bool is_folder_entry(const std::string& parent, const dirent* entry) {
  if (entry->d_type == DT_DIR) return true;
  if (entry->d_type != DT_UNKNOWN) return false;
  struct stat info {};
  return ::lstat(join(parent, entry->d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class InotifyWatcher final : public FileWatcher {
 public:
  InotifyWatcher(int inotify, int wake, FileEventHandler handler)
      : inotify_(inotify), wake_(wake), handler_(std::move(handler)) {}

  ~InotifyWatcher() override {
    // The reader is not joinable when its start failed. Otherwise it must end before the
    // descriptors close, since it polls both of them; the destructor therefore must not run on the
    // reader thread, inside the handler.
    if (reader_.joinable()) {
      // An eventfd takes an 8-byte count. read_loop never reads it back, so the descriptor stays
      // readable and the stop cannot be missed.
      std::uint64_t one = 1;
      (void)!::write(wake_, &one, sizeof one);
      reader_.join();
    }
    ::close(inotify_);
    ::close(wake_);
  }

  Status start_reader() {
    try {
      reader_ = std::thread([this] { read_loop(); });
    } catch (const std::system_error& e) {
      return Err(ErrKind::Other, e.code().message());
    }
    return ok_status();
  }

  Status watch_recursive(const std::string& folder, FolderFilter follow) override {
    // Held for the whole walk: events that arrive meanwhile wait in deliver until folders_ knows
    // their descriptors. The filter is called under this lock as well, so it must not call back
    // into the watcher.
    std::lock_guard<std::mutex> lock(mutex_);
    root_ = folder;
    follow_ = std::move(follow);
    return add_tree(folder);
  }

  std::size_t watched_folders() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return folders_.size();
  }

 private:
  // Watches `top` and every followed folder below it; the first failure ends the walk.
  Status add_tree(const std::string& top) {
    // When the walk fails, folders added before the failure stay watched.
    std::vector<std::string> pending{top};
    while (!pending.empty()) {
      std::string folder = std::move(pending.back());
      pending.pop_back();
      // The watch comes before the listing, so a subfolder created in between shows up in one or
      // both of them; the other order could miss it. A folder seen twice gets the same wd and
      // keeps one entry in folders_.
      int wd = ::inotify_add_watch(inotify_, folder.c_str(), kWatchMask);
      if (wd < 0) {
        if (errno == ENOENT && folder != top) continue;  // removed meanwhile
        if (errno == ENOSPC)
          return Err(ErrKind::Other,
                     "se alcanzó el límite de carpetas observadas del sistema (fs.inotify.max_user_watches)");
        return Err(missing_kind(errno), os_error(errno) + " (" + folder + ")");
      }
      folders_[wd] = folder;
      DIR* dir = ::opendir(folder.c_str());
      if (dir == nullptr) {
        if (errno == ENOENT && folder != top) continue;
        return Err(missing_kind(errno), os_error(errno) + " (" + folder + ")");
      }
      while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        if (!is_folder_entry(folder, entry)) continue;
        std::string child = join(folder, entry->d_name);
        if (!follow_ || follow_(child)) pending.push_back(std::move(child));
      }
      ::closedir(dir);
    }
    return ok_status();
  }

  void read_loop() {
    alignas(inotify_event) char buffer[64 * 1024];
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        handler_(FileEvent{FileEventKind::Error, {}, os_error(errno)});
        return;
      }
      if (fds[1].revents != 0) return;
      ssize_t n = ::read(inotify_, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        handler_(FileEvent{FileEventKind::Error, {}, os_error(errno)});
        return;
      }
      // Events are packed with varying lengths: with a 16-byte header and a len of 32, the next
      // one starts 48 bytes on. len counts the name's zero padding too.
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        deliver(*event);
      }
    }
  }

  void deliver(const inotify_event& event) {
    // An overflow event carries wd -1, which the lookup below would drop as unknown, so it is
    // handled first.
    if (event.mask & IN_Q_OVERFLOW) {
      // Changes were lost: report the folder itself as changed so that nothing is missed.
      std::string root;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        root = root_;
      }
      handler_(FileEvent{FileEventKind::Change, {root}, {}});
      return;
    }
    std::string path;
    std::string follow_error;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = folders_.find(event.wd);
      if (it == folders_.end()) return;
      // len is 0 when the event concerns the watched folder itself; otherwise a name a.c in /w/src
      // gives /w/src/a.c.
      path = event.len > 0 ? join(it->second, event.name) : it->second;
      if (event.mask & IN_IGNORED) {
        folders_.erase(it);
        return;
      }
      // A new folder may already hold subfolders, so its whole tree is walked. path is a copy
      // because add_tree may rehash folders_ and invalidate the iterator.
      if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO)) && (!follow_ || follow_(path))) {
        Status added = add_tree(path);
        if (!added) follow_error = added.error();
      }
    }
    const bool access = (event.mask & (IN_ACCESS | IN_OPEN | IN_CLOSE_NOWRITE)) != 0 &&
                        (event.mask & ~(IN_ACCESS | IN_OPEN | IN_CLOSE_NOWRITE | IN_ISDIR)) == 0;
    // Called with the mutex free, so the handler may ask for watched_folders without a deadlock.
    handler_(FileEvent{access ? FileEventKind::Access : FileEventKind::Change, {path}, {}});
    if (!follow_error.empty()) handler_(FileEvent{FileEventKind::Error, {}, follow_error});
  }

  const int inotify_;
  const int wake_;
  FileEventHandler handler_;
  mutable std::mutex mutex_;  // guards the fields below
  std::unordered_map<int, std::string> folders_;
  std::string root_;
  FolderFilter follow_;
  std::thread reader_;
};

}  // namespace

Result<std::unique_ptr<FileWatcher>> create_file_watcher(FileEventHandler handler) {
  int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify < 0) return Err(ErrKind::Other, os_error(errno));
  int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    int code = errno;
    ::close(inotify);
    return Err(ErrKind::Other, os_error(code));
  }
  // From here the watcher owns both descriptors, so a failed start closes them through its
  // destructor.
  auto watcher = std::make_unique<InotifyWatcher>(inotify, wake, std::move(handler));
  Status started = watcher->start_reader();
  if (!started) return started.err();
  return std::unique_ptr<FileWatcher>(std::move(watcher));
}

}  // namespace tw::platform
