/*
 * Lets a command's writes go ahead or gives the first reason to stop. A Git at work is looked for
 * before lock files, since the locks of a running Git are not leftovers.
 */
#include "git/operations/way_out_gate.h"

#include "git/lock_files.h"
#include "git/operations/git_at_work.h"

namespace tw::git::operations {
namespace {

// The lock files the writes take.
std::optional<LockSet> locks_taken(Writes writes) {
  switch (writes) {
    case Writes::Index:
      return LockSet::Index;
    case Writes::Stash:
      return LockSet::Stash;
    case Writes::Refs:
      return LockSet::References;
    case Writes::WorkTree:
      return LockSet::All;
    case Writes::Nothing:
    // A removal names no lock set, so only a Git at work can hold it back here.
    case Writes::Removal:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<GateRefusal> write_gate_refusal(std::string_view repo, std::string_view folder, Writes writes,
                                              GitRunner& git) {
  if (writes == Writes::Nothing) return std::nullopt;
  if (auto free = refuse_while_git_works(repo, folder, git); !free) return GateRefusal{free.err(), true};
  if (auto locks = locks_taken(writes))
    if (auto free = refuse_left_locks(folder, *locks); !free) return GateRefusal{free.err(), false};
  return std::nullopt;
}

}  // namespace tw::git::operations
