// The async task runtime: worker threads for command tasks and a separate blocking pool
// for their blocking parts. Created on first use and kept until the process ends.
#pragma once

#include <functional>
#include <string>

#include "core/json.h"
#include "core/result.h"

namespace tw {

class Runtime {
 public:
  static Runtime& instance();

  // Starts a task on a worker thread.
  void spawn(std::function<void()> task);

  // Runs the closure on the blocking pool, never on a worker, then hands its result to
  // `then` on that same blocking thread (a hand-back to a worker would only add a thread
  // hop to every answer). A closure that ends through an exception answers
  // "No se pudo completar la tarea local: " and the exception's text.
  void run_blocking(std::function<Result<Json>()> closure, std::function<void(Result<Json>)> then);

  // The same, behind every closure run earlier with the same key: closures of one key run on
  // the blocking pool one at a time, in the order they were handed over; other keys' closures
  // and plain blocking parts run beside them.
  void run_blocking_in_order(const std::string& key, std::function<Result<Json>()> closure,
                             std::function<void(Result<Json>)> then);

  bool on_worker_thread() const;
  bool on_blocking_thread() const;

 private:
  Runtime();
  struct Pools;
  Pools* pools_;
};

// The message for a blocking part that could not complete.
std::string blocking_failure_text(const std::string& cause);

// Runs a blocking part here and now; an exception answers as it does on the blocking pool.
Result<Json> run_blocking_part(const std::function<Result<Json>()>& closure);

}  // namespace tw
