#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/adopted_orphans.h"
#include "platform/process_table.h"

namespace tw::platform {
namespace {

constexpr std::chrono::seconds kReapInterval{1};

struct OwnChildren {
  // Shared by the starts of own children, taken whole by a reaping round.
  std::shared_mutex starting;
  std::mutex noted_mutex;
  std::unordered_set<pid_t> noted;

  bool is_noted(pid_t pid) {
    std::lock_guard<std::mutex> lock(noted_mutex);
    return noted.count(pid) != 0;
  }
};

// Never destroyed: a thread may start or wait for a child while the process exits.
OwnChildren& own_children() {
  static OwnChildren* children = new OwnChildren();
  return *children;
}

// Whether a child of this process has ended and waits to be reaped, without reaping it (a
// look that costs one call, where a reaping round reads every process).
bool a_child_has_ended() {
  siginfo_t info{};
  return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

// The process `pid`, when it is an ended child of this process outside its process group.
bool reapable(const ProcessEntry& process, pid_t self, pid_t own_group) {
  return process.parent == self && process.group != own_group && process.ended();
}

}  // namespace

OwnChildStart::OwnChildStart() : starting_(own_children().starting) {}

void OwnChildStart::started(pid_t pid) {
  if (pid <= 0) return;
  OwnChildren& children = own_children();
  std::lock_guard<std::mutex> lock(children.noted_mutex);
  children.noted.insert(pid);
}

void own_child_waited(pid_t pid) {
  OwnChildren& children = own_children();
  std::lock_guard<std::mutex> lock(children.noted_mutex);
  children.noted.erase(pid);
}

int reap_adopted_orphans() {
  const pid_t self = ::getpid();
  const pid_t own_group = ::getpgrp();
  std::vector<pid_t> ended;
  for (const ProcessEntry& process : list_processes())
    if (reapable(process, self, own_group)) ended.push_back(process.pid);
  if (ended.empty()) return 0;
  OwnChildren& children = own_children();
  // No own child starts meanwhile: every one that has started is noted.
  std::unique_lock<std::shared_mutex> no_start(children.starting);
  int reaped = 0;
  for (pid_t pid : ended) {
    if (children.is_noted(pid)) continue;
    // Read again under the lock: an own child that was reaped and waited for since the list was
    // read has given up its id, which a new process may have taken.
    const auto process = read_process(pid);
    if (!process || !reapable(*process, self, own_group)) continue;
    if (::waitpid(pid, nullptr, WNOHANG) == pid) ++reaped;
  }
  return reaped;
}

bool adopt_orphans() {
  static const bool adopted = [] {
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) return false;
    try {
      std::thread([] {
        for (;;) {
          std::this_thread::sleep_for(kReapInterval);
          if (a_child_has_ended()) reap_adopted_orphans();
        }
      }).detach();
    } catch (const std::system_error&) {
      // Without the thread, what is adopted stays a zombie until this process ends.
    }
    return true;
  }();
  return adopted;
}

}  // namespace tw::platform
