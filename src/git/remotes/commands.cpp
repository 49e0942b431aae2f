// The remote commands (listing, managing, fetching, pulling, pushing, publishing): their rows of
// the command table and the bodies they name.
#include "app/command_areas.h"
#include "git/remotes.h"

namespace tw::git {
namespace {

using enum ArgType;
using enum Mode;

Result<Json> cmd_list_remotes(const CommandContext& ctx) {
  auto remotes = read_remotes(ctx.args.repo("repoPath"));
  if (!remotes) return remotes.err();
  Json out = Json::array();
  for (const GitRemote& remote : remotes.value()) out.push_back(to_json(remote));
  return out;
}

constexpr CommandDef kRows[] = {
    {"list_remotes", AsyncPool, {}, {{"repoPath", Repo}}, &cmd_list_remotes},
};

}  // namespace

std::span<const CommandDef> remote_command_rows() { return kRows; }

}  // namespace tw::git
