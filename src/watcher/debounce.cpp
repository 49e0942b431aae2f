/*
 * Turns mailbox wake-ups into announcements by moving a deadline with each change: changes at 0
 * and 200 ms give one announcement at about 550 ms.
 */
#include "watcher/debounce.h"

#include <optional>

namespace tw::watcher {

void debounce_repository_changes(Mailbox& mailbox, const std::function<void()>& announce) {
  std::optional<Mailbox::Clock::time_point> last_change;
  for (;;) {
    std::optional<Mailbox::Clock::time_point> deadline;
    if (last_change) deadline = *last_change + kQuietWindow;
    switch (mailbox.next(deadline)) {
      case Mailbox::Wake::Stop:
      case Mailbox::Wake::EventsClosed:
        return;
      case Mailbox::Wake::Change:
        last_change = Mailbox::Clock::now();
        break;
      // An error leaves last_change alone, so it neither delays nor triggers an announcement.
      case Mailbox::Wake::WatchError:
        break;
      case Mailbox::Wake::Timeout:
        if (last_change && Mailbox::Clock::now() - *last_change >= kQuietWindow) announce();
        // Without a pending change the next wait has no deadline.
        last_change.reset();
        break;
    }
  }
}

}  // namespace tw::watcher
