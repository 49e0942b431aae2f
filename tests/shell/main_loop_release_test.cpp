#include "shell/main_loop_release.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tw {
namespace {

// The test's thread plays the main loop's: it owns GLib's default context while the test runs.
class MainLoopRelease : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(g_main_context_acquire(g_main_context_default())); }
  void TearDown() override {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_main_context_release(g_main_context_default());
  }
};

TEST_F(MainLoopRelease, RunsAtOnceOnTheMainLoopsThread) {
  bool released = false;
  release_in_main_loop([&] { released = true; });
  EXPECT_TRUE(released);
}

// A worker that drops the last share of a page's call hands its release to the main loop,
// which runs it on its own thread; the worker never runs it.
TEST_F(MainLoopRelease, AWorkersReleaseRunsOnTheMainLoopsThread) {
  const std::thread::id main = std::this_thread::get_id();
  std::atomic<bool> released = false;
  std::thread::id released_on;
  std::thread worker([&] {
    release_in_main_loop([&] {
      released_on = std::this_thread::get_id();
      released = true;
    });
  });
  worker.join();
  EXPECT_FALSE(released) << "released on the worker, before the main loop ran";
  while (!released && g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_TRUE(released);
  EXPECT_EQ(released_on, main);
}

// Once the main loop has ended (nobody owns the context), a worker's release is left undone
// rather than run on the worker, as taking the free context would let it.
TEST(MainLoopReleaseAfterTheLoop, AWorkersReleaseIsNotRunOnTheWorker) {
  std::atomic<bool> released_on_worker = false;
  std::thread worker([&] {
    const std::thread::id self = std::this_thread::get_id();
    release_in_main_loop([&released_on_worker, self] {
      if (std::this_thread::get_id() == self) released_on_worker = true;
    });
  });
  worker.join();
  EXPECT_FALSE(released_on_worker);
  // The queued release, run here to leave the context empty for the next test.
  ASSERT_TRUE(g_main_context_acquire(g_main_context_default()));
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  g_main_context_release(g_main_context_default());
}

}  // namespace
}  // namespace tw
