// Letting go of what belongs to the main loop's thread (WebKit's and JavaScriptCore's objects)
// there only, whichever thread holds it last. A page's call is shared with the command that
// answers it: the command may finish on a worker and drop its share after the main loop has
// answered the page, or while the page still waits (its page reloaded meanwhile), and a reply
// let go of unanswered is answered by WebKit on the spot.
#pragma once

#include <functional>

namespace tw {

// Runs `release` now on the thread that runs the main loop (the owner of GLib's default
// context); from any other thread, queues it for the main loop and returns at once. It never
// runs on the calling worker, not even once the main loop has ended (it is then left undone).
void release_in_main_loop(std::function<void()> release);

}  // namespace tw
