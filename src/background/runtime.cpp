#include "background/runtime.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "background/serial_queues.h"
#include "background/thread_pool.h"

namespace tw {

struct Runtime::Pools {
  ThreadPool workers;
  ThreadPool blocking;
  SerialQueues in_order;
  Pools()
      : workers("tw-worker", 0, std::max(2u, std::thread::hardware_concurrency()), std::chrono::hours(24 * 365)),
        blocking("tw-blocking", 0, 512, std::chrono::seconds(10)),
        in_order([this](std::function<void()> job) { blocking.submit(std::move(job)); }) {}
};

Runtime::Runtime() : pools_(new Pools()) {}  // lives until the process ends

Runtime& Runtime::instance() {
  // Never destroyed: tasks still running at exit are dropped with the process.
  static Runtime* runtime = new Runtime();
  return *runtime;
}

void Runtime::spawn(std::function<void()> task) { pools_->workers.submit(std::move(task)); }

std::string blocking_failure_text(const std::string& cause) { return "No se pudo completar la tarea local: " + cause; }

Result<Json> run_blocking_part(const std::function<Result<Json>()>& closure) {
  try {
    return closure();
  } catch (const std::exception& e) {
    return Err(ErrKind::Other, blocking_failure_text(std::string("la tarea falló: ") + e.what()));
  } catch (...) {
    return Err(ErrKind::Other, blocking_failure_text("la tarea falló por un error inesperado"));
  }
}

void Runtime::run_blocking(std::function<Result<Json>()> closure, std::function<void(Result<Json>)> then) {
  pools_->blocking.submit([closure = std::move(closure), then = std::move(then)]() mutable {
    Result<Json> outcome = run_blocking_part(closure);
    closure = nullptr;
    then(std::move(outcome));
  });
}

void Runtime::run_blocking_in_order(const std::string& key, std::function<Result<Json>()> closure,
                                    std::function<void(Result<Json>)> then) {
  pools_->in_order.push(key, [closure = std::move(closure), then = std::move(then)]() mutable {
    Result<Json> outcome = run_blocking_part(closure);
    closure = nullptr;
    then(std::move(outcome));
    then = nullptr;
  });
}

bool Runtime::on_worker_thread() const { return pools_->workers.on_pool_thread(); }
bool Runtime::on_blocking_thread() const { return pools_->blocking.on_pool_thread(); }

}  // namespace tw
