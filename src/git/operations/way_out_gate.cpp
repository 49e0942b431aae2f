#include "git/operations/way_out_gate.h"

#include "git/lock_files.h"
#include "git/operations/git_at_work.h"

namespace tw::git::operations {

Status pass_way_out_gate(std::string_view repo, std::string_view folder, GateWrites writes, GitRunner& git) {
  if (auto free = refuse_while_git_works(repo, folder, git); !free) return free;
  if (writes == GateWrites::Nothing) return ok_status();
  return refuse_left_locks(folder);
}

}  // namespace tw::git::operations
