#include "git/operations/way_out_gate.h"

#include "git/lock_files.h"
#include "git/operations/git_at_work.h"

namespace tw::git::operations {

Status pass_write_gate(std::string_view repo, std::string_view folder, Writes writes, GitRunner& git) {
  if (writes == Writes::Nothing) return ok_status();
  if (auto free = refuse_while_git_works(repo, folder, git); !free) return free;
  switch (writes) {
    case Writes::Index:
      return refuse_left_locks(folder, LockSet::Index, LockHolders::Nobody);
    case Writes::Stash:
      return refuse_left_locks(folder, LockSet::Stash, LockHolders::Nobody);
    case Writes::Refs:
      return refuse_left_locks(folder, LockSet::References, LockHolders::Nobody);
    case Writes::WorkTree:
      return refuse_left_locks(folder, LockSet::All, LockHolders::Nobody);
    case Writes::Nothing:
    case Writes::Removal:
      break;
  }
  return ok_status();
}

}  // namespace tw::git::operations
