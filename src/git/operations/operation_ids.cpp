/*
 * Builds operation identifiers from a kind word, the wall clock, the process id and a counter,
 * which tells apart two made in the same millisecond.
 */
#include "git/operations/operation_ids.h"

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

namespace tw::git::operations {
namespace {

std::atomic<std::uint64_t> merge_counter{0};
std::atomic<std::uint64_t> rebase_counter{0};
std::atomic<std::uint64_t> pick_counter{0};

std::string make_id(const char* kind, std::atomic<std::uint64_t>& counter) {
  // fetch_add returns the value before the addition, so the first identifier of a kind ends in 0.
  // Relaxed order is enough: the number must be unique, but no other data depends on it.
  std::uint64_t next = counter.fetch_add(1, std::memory_order_relaxed);
  return fmt::format("{}-{}-{}-{}", kind, unix_millis_now(), static_cast<long>(::getpid()), next);
}

}  // namespace

std::string new_merge_operation_id() { return make_id("merge", merge_counter); }
std::string new_rebase_operation_id() { return make_id("rebase", rebase_counter); }
std::string new_pick_operation_id() { return make_id("pick", pick_counter); }

std::uint64_t unix_millis_now() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // A negative count cast to unsigned would wrap to a huge time.
  return millis < 0 ? 0 : static_cast<std::uint64_t>(millis);
}

}  // namespace tw::git::operations
