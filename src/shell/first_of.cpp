/*
 * Lets a timer and a number of waiters race to run one callback, while a count of one per waiter
 * plus one for the timer decides when the object deletes itself.
 */
#include "shell/first_of.h"

namespace tw {

FirstOf::FirstOf(std::function<void()> then, guint at_most_ms, int waiters)
    : then_(std::move(then)), refs_(waiters + 1) {
  timeout_ = g_timeout_add(at_most_ms, on_timeout, this);
}

void FirstOf::release() {
  if (--refs_ == 0) delete this;
}

void FirstOf::fire() {
  if (!then_) return;
  // Taken into a local because release() below may delete the object before the callback runs.
  auto then = std::move(then_);
  then_ = nullptr;
  if (timeout_ != 0) {
    g_source_remove(timeout_);
    timeout_ = 0;
    release();
  }
  then();
}

gboolean FirstOf::on_timeout(gpointer data) {
  auto* self = static_cast<FirstOf*>(data);
  self->timeout_ = 0;
  if (self->then_) self->on_timed_out();
  self->fire();
  self->release();
  return G_SOURCE_REMOVE;
}

}  // namespace tw
