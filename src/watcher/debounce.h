// The debounce thread's body: one announcement per burst of relevant changes, sent once the
// repository has been quiet for the whole window.
#pragma once

#include <chrono>
#include <functional>

#include "watcher/mailbox.h"

namespace tw::watcher {

inline constexpr std::chrono::milliseconds kQuietWindow{350};

// Runs until a stop arrives, the stop sender is gone or the event channel closes; calls
// `announce` after every burst of changes followed by kQuietWindow without one.
void debounce_repository_changes(Mailbox& mailbox, const std::function<void()>& announce);

}  // namespace tw::watcher
