// The command a thread serves, as the dispatcher sets it around each body from the command's
// row, and the hold of every Git run to what that row declares it writes (git_writes.h).
//
// The gate of a row (command/command.h, `WriteGate`) is passed by the dispatcher before the body
// runs, and the body's runs may then write what the row declares. A check of what is pending
// that settles what it finds (`GateOpens::OnSettling`) runs its body first, held to reading, and
// opens the gate itself before its first write: open_write_gate() runs the row's own gate once
// and answers why it stays shut (a Git still at work there, which also tells the check not to
// read a state half written, or a lock file a dead Git left). Everything a body calls finds its
// gate here, so no body places a check of its own.
//
// Holding is on under the tests (and in the test command runner): a run that would write more
// than the served row allows is not started, and the breach is reported, naming the command and
// Git's arguments. Runs outside any command (a test's own set-up) are not held.
#pragma once

#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/command.h"
#include "core/result.h"
#include "git/git_writes.h"

namespace tw::git {

// Why a gate stays shut: its refusal (kind Locked), and whether a Git is still at work there
// (otherwise a lock file a dead Git left stands in the way).
struct GateRefusal {
  Err refusal;
  bool git_at_work = false;
};

// While it lives, the calling thread serves the command `name`: its Git runs may write what
// `allowed` says. A settling command is given `open_gate`, which runs its row's gate and, when
// that opens, sets what its runs may write from then on.
class ServingCommand {
 public:
  using GateOpener = std::function<std::optional<GateRefusal>(GitWrites& once_open)>;
  ServingCommand(std::string_view name, GitWrites allowed, GateOpener open_gate = nullptr);
  ~ServingCommand();
  ServingCommand(const ServingCommand&) = delete;
  ServingCommand& operator=(const ServingCommand&) = delete;

  // The command the calling thread serves, or null.
  static ServingCommand* current();

  std::string_view name() const { return name_; }
  GitWrites allowed() const;
  std::optional<GateRefusal> open_gate();

 private:
  std::string name_;
  GateOpener opener_;
  std::mutex open_mutex_;
  mutable std::mutex mutex_;
  GitWrites allowed_ = 0;
  bool opened_ = false;
  std::optional<GateRefusal> refused_;
  ServingCommand* outer_ = nullptr;
};

// Carries the command a thread serves onto another thread (a read run beside the body's): while
// it lives, the thread it is made on serves `served` too.
class ServedHere {
 public:
  explicit ServedHere(ServingCommand* served);
  ~ServedHere();
  ServedHere(const ServedHere&) = delete;
  ServedHere& operator=(const ServedHere&) = delete;

 private:
  ServingCommand* outer_;
};

// std::async, with the command the calling thread serves carried onto the thread it starts.
template <class Work>
auto async_served(std::launch policy, Work work) {
  return std::async(policy, [served = ServingCommand::current(), work = std::move(work)]() mutable {
    ServedHere here(served);
    return work();
  });
}

// Opens the gate of the command the calling thread serves, before a settling check writes: none
// once it is open (at once for a command whose gate was passed before its body, and outside any
// command), else why it stays shut. Asked again, it answers the same without passing the gate
// again.
std::optional<GateRefusal> open_write_gate();

// Holding: from now on every run is held to the served command's row, and a breach is handed to
// `on_breach` (the tests fail the test with it). An empty function turns holding off again.
void hold_git_writes(std::function<void(const std::string&)> on_breach);
bool holding_git_writes();

// Whether Git may run `args` (the arguments after the program) for the command the calling
// thread serves: a refusal naming the command, what the run writes beyond its row, and the
// arguments, when holding is on and it may not (the breach is reported first). A run given an
// index file of its own (`own_index`: GIT_INDEX_FILE set, a scratch index of ours) writes that
// file, never the repository's index.
Status hold_run_to_row(const std::vector<std::string>& args, bool own_index = false);

// The same for a write of the application's own into Git's folder (`what`, done by `action`, as
// removing a message file Git left).
Status hold_write_to_row(GitWrites what, std::string_view action);

}  // namespace tw::git
