/*
 * Connects a recursive file watch to a debounce thread through a shared mailbox. The handler
 * filters file events and posts notices, the thread turns them into announcements, and stop or
 * destruction asks the thread to end and joins it. Ownership decides the shutdown: the thread
 * holds the file watch, and the handler holds the sender whose destruction closes the event side.
 */
#include "watcher/repository_watcher.h"

#include <system_error>

#include "background/memory_only.h"
#include "platform/file_watcher.h"
#include "watcher/change_filter.h"
#include "watcher/debounce.h"

namespace tw::watcher {
namespace {

// The change handler's hold on the event channel; the channel closes when it goes.
class EventSender {
 public:
  explicit EventSender(std::shared_ptr<Mailbox> mailbox) : mailbox_(std::move(mailbox)) {}
  // Closing the channel lets a waiting debounce loop return once queued notices are taken, even if
  // no stop was requested.
  ~EventSender() { mailbox_->close_events(); }
  EventSender(const EventSender&) = delete;
  EventSender& operator=(const EventSender&) = delete;
  Mailbox& mailbox() const { return *mailbox_; }

 private:
  std::shared_ptr<Mailbox> mailbox_;
};

}  // namespace

RepositoryWatcher::RepositoryWatcher(std::string path, std::shared_ptr<Mailbox> mailbox)
    : path_(std::move(path)), mailbox_(std::move(mailbox)) {}

RepositoryWatcher::~RepositoryWatcher() {
  // The request must precede the join, or the join could wait for ever on a thread that is still
  // waiting for notices.
  mailbox_->release_stop_sender();
  if (thread_.joinable()) thread_.join();
}

void RepositoryWatcher::stop() {
  mailbox_->request_stop();
  // A stop called from the announce callback runs on this very thread, which cannot join itself;
  // the loop then ends after the callback returns.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

Result<std::shared_ptr<RepositoryWatcher>> RepositoryWatcher::start(std::string path,
                                                                    const std::string& canonical_folder,
                                                                    Announce announce) {
  // The walk of the whole tree never runs where the window waits (memory_only.h).
  if (!may_block_here("la observación de la carpeta"))
    return Err(ErrKind::Other,
               "No se pudo observar el repositorio: " + blocking_refused_text("La observación de la carpeta"));
  auto mailbox = std::make_shared<Mailbox>();
  auto sender = std::make_shared<EventSender>(mailbox);
  auto handler = [sender, root = canonical_folder](platform::FileEvent event) {
    // Errors skip the path filter, since they need not name a relevant path.
    if (event.kind == platform::FileEventKind::Error) {
      sender->mailbox().post_error();
    } else if (is_relevant_event(root, event)) {
      sender->mailbox().post_change();
    }
  };
  sender.reset();  // from here on only the handler holds the event channel open

  auto created = platform::create_file_watcher(std::move(handler));
  if (!created) return created.err().with_message("No se pudo iniciar la actualización automática: " + created.error());
  std::unique_ptr<platform::FileWatcher> files = std::move(created).value();
  // The same root serves both filters: this one prunes folders such as a top-level "node_modules"
  // from the walk, the handler judges single events.
  Status watching = files->watch_recursive(canonical_folder, [root = canonical_folder](const std::string& folder) {
    return folder_worth_watching(root, folder);
  });
  if (!watching) return watching.err().with_message("No se pudo observar el repositorio: " + watching.error());

  // The path is copied here because the thread's capture below moves it.
  auto watcher = std::make_shared<RepositoryWatcher>(path, mailbox);
  try {
    // The thread owns the change watcher, so watching ends exactly when the thread ends.
    watcher->thread_ = std::thread([mailbox, files = std::shared_ptr<platform::FileWatcher>(std::move(files)),
                                    path = std::move(path), announce = std::move(announce)]() mutable {
      // Announces the path as the caller gave it, not the canonical folder used for watching.
      debounce_repository_changes(*mailbox, [&] { announce(path); });
      // Drops the file watch on this thread, before a join can return.
      files.reset();
    });
  } catch (const std::system_error& e) {
    // Thread creation can fail when the system is short of resources; that becomes an error result
    // instead of an exception.
    return Err(ErrKind::Other, "No se pudo iniciar la actualización automática: " + e.code().message());
  }
  return watcher;
}

}  // namespace tw::watcher
