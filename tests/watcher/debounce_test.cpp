// The debounce thread's decisions, driven through its mailbox.
#include "watcher/debounce.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "quiet_windows.h"

namespace tw::watcher {
namespace {

using namespace std::chrono_literals;

// Runs the debounce loop on a thread of its own. The thread is declared last because it starts at
// once and uses the two members above it. The destructor skips the stop when a test has already
// joined.
struct Running {
  Mailbox mailbox;
  std::atomic<int> announced{0};
  std::thread thread{[this] { debounce_repository_changes(mailbox, [this] { ++announced; }); }};
  ~Running() {
    if (thread.joinable()) {
      mailbox.request_stop();
      thread.join();
    }
  }
};

TEST(Debounce, WatchErrorsNeverAnnounceChangesDoOncePerBurst) {
  Running r;
  r.mailbox.post_error();
  ASSERT_TRUE(let_quiet_windows_pass());
  EXPECT_EQ(r.announced, 0);
  // Five changes and an error posted together must give exactly one announcement; the second wait
  // leaves time for a surplus one to show.
  for (int i = 0; i < 5; ++i) r.mailbox.post_change();
  r.mailbox.post_error();
  ASSERT_TRUE(eventually([&] { return r.announced >= 1; }));
  ASSERT_TRUE(let_quiet_windows_pass());
  EXPECT_EQ(r.announced, 1);
}

TEST(Debounce, TheThreadEndsOnAStopOnTheLossOfItsStopSenderAndOnAClosedEventChannel) {
  for (int how = 0; how < 3; ++how) {
    Running r;
    if (how == 0) r.mailbox.request_stop();
    if (how == 1) r.mailbox.release_stop_sender();
    if (how == 2) r.mailbox.close_events();
    r.thread.join();  // returns only because the loop ended
    EXPECT_EQ(r.announced, 0);
  }
}

TEST(Debounce, NoticesAfterTheEventChannelClosedAreDropped) {
  Mailbox mailbox;
  mailbox.close_events();
  mailbox.post_change();
  // Without a deadline this would block forever if the closed channel were not reported; with one
  // already due, closure still wins over the time-out.
  EXPECT_EQ(mailbox.next(std::nullopt), Mailbox::Wake::EventsClosed);
  EXPECT_EQ(mailbox.next(Mailbox::Clock::now()), Mailbox::Wake::EventsClosed);
}

}  // namespace
}  // namespace tw::watcher
