// A callback that runs once, on the main thread: when the work it waits for reports back, or
// when its time limit passes, whichever comes first. The windows' start-up order and their close
// both wait on the page this way, with a bound so a page that never answers cannot hold them.
#pragma once

#include <glib.h>

#include <functional>

namespace tw {

class FirstOf {
 public:
  // Starts the time limit. `waiters` is how many other parties (besides the timer) may still
  // call back; the object deletes itself once the timer and every waiter have let go of it.
  FirstOf(std::function<void()> then, guint at_most_ms, int waiters);
  virtual ~FirstOf() = default;
  FirstOf(const FirstOf&) = delete;
  FirstOf& operator=(const FirstOf&) = delete;

  // Runs `then` unless it has already run, and stops the timer.
  void fire();
  // One waiter is done with the object.
  void release();

 protected:
  // Called when the time limit passes before the work reported.
  virtual void on_timed_out() {}

 private:
  static gboolean on_timeout(gpointer data);

  std::function<void()> then_;
  guint timeout_ = 0;
  int refs_;
};

}  // namespace tw
