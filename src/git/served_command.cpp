/*
 * A thread-local pointer names the command being served; both guard classes save its old value
 * when built and restore it when destroyed, so nested guards must end in reverse order on the
 * thread that made them. The two hold functions take the write bits a run or write needs, remove
 * those the served command allows, and turn any remainder into a reported refusal. One
 * process-wide handler receives the breaches, and whether it is set decides if holding is on.
 */
#include "git/served_command.h"

#include <fmt/format.h>

#include <utility>

namespace tw::git {
namespace {

thread_local ServingCommand* served_here = nullptr;

std::mutex& holding_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(const std::string&)>& breach_handler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

// The breach reported, and the refusal the run or write gets instead.
Status breach(const ServingCommand& served, GitWrites beyond, const std::string& what) {
  const std::string message =
      fmt::format("the command `{}` {}, which writes {} beyond what its row declares (it may write {})", served.name(),
                  what, describe_writes(beyond), describe_writes(served.allowed()));
  // Copied under the lock but called after its release, so a handler may itself call
  // hold_git_writes() without deadlocking.
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard guard(holding_mutex());
    handler = breach_handler();
  }
  if (handler) handler(message);
  return Err(ErrKind::Other, message);
}

}  // namespace

ServingCommand::ServingCommand(std::string_view name, GitWrites allowed, GateOpener open_gate)
    : name_(name), opener_(std::move(open_gate)), allowed_(allowed), outer_(served_here) {
  served_here = this;
}

ServingCommand::~ServingCommand() { served_here = outer_; }

ServingCommand* ServingCommand::current() { return served_here; }

GitWrites ServingCommand::allowed() const {
  std::lock_guard guard(mutex_);
  return allowed_;
}

std::optional<GateRefusal> ServingCommand::open_gate() {
  // The gate runs Git (held to what is allowed so far), so only the opening is serialised.
  std::lock_guard opening(open_mutex_);
  // Without an opener, refused_ is still empty, which reads as open. After the first pass the
  // stored answer stands, a refusal included.
  if (!opener_ || opened_) return refused_;
  GitWrites once_open = 0;
  std::optional<GateRefusal> refused = opener_(once_open);
  // Taken only after the opener returns: its Git runs may call allowed(), which locks this same
  // mutex.
  std::lock_guard guard(mutex_);
  opened_ = true;
  refused_ = std::move(refused);
  // Bits are added, never replaced: 0b001 allowed and 0b100 once open give 0b101. A refusal leaves
  // allowed_ unchanged.
  if (!refused_) allowed_ |= once_open;
  return refused_;
}

// A null `served` is valid: the thread then serves no command and its runs are not held.
ServedHere::ServedHere(ServingCommand* served) : outer_(served_here) { served_here = served; }

ServedHere::~ServedHere() { served_here = outer_; }

std::optional<GateRefusal> open_write_gate() {
  ServingCommand* served = ServingCommand::current();
  if (served == nullptr) return std::nullopt;
  return served->open_gate();
}

void hold_git_writes(std::function<void(const std::string&)> on_breach) {
  std::lock_guard guard(holding_mutex());
  breach_handler() = std::move(on_breach);
}

bool holding_git_writes() {
  std::lock_guard guard(holding_mutex());
  return static_cast<bool>(breach_handler());
}

Status hold_run_to_row(const std::vector<std::string>& args, bool own_index) {
  const ServingCommand* served = ServingCommand::current();
  if (served == nullptr || !holding_git_writes()) return ok_status();
  GitWrites writes = git_writes(args);
  if (own_index) writes &= static_cast<GitWrites>(~kWritesIndex);
  // Needing 0b110 with 0b010 allowed leaves 0b100, the part reported.
  const GitWrites beyond = writes & static_cast<GitWrites>(~served->allowed());
  if (beyond == 0) return ok_status();
  std::string line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += ' ';
    line += arg;
  }
  return breach(*served, beyond, fmt::format("ran `git {}`", line));
}

Status hold_write_to_row(GitWrites what, std::string_view action) {
  const ServingCommand* served = ServingCommand::current();
  if (served == nullptr || !holding_git_writes()) return ok_status();
  const GitWrites beyond = what & static_cast<GitWrites>(~served->allowed());
  if (beyond == 0) return ok_status();
  return breach(*served, beyond, std::string(action));
}

}  // namespace tw::git
