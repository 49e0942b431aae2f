#include "git/remotes/push_destination.h"

#include <optional>

#include "core/text.h"
#include "git/branch_checks.h"
#include "git/validators.h"

namespace tw::git {
namespace {

constexpr std::string_view kHeads = "refs/heads/";

std::string guillemets(std::string_view name) { return "«" + std::string(name) + "»"; }

// The trimmed value of a key; none when it is unset or empty.
std::optional<std::string> config_value(std::string_view root, const std::string& key, GitRunner& git) {
  auto value = run_git(git, root, {"config", "--get", key});
  if (!value) return std::nullopt;
  std::string text = trim(value.value());
  if (text.empty()) return std::nullopt;
  return text;
}

// The branch name of an upstream's merge ref ("refs/heads/x", or "x" as Git also reads it).
Result<std::string> upstream_branch(std::string_view root, std::string_view branch, std::string_view merge,
                                    GitRunner& git) {
  std::string_view name = merge;
  if (starts_with(name, kHeads))
    name.remove_prefix(kHeads.size());
  else if (starts_with(name, "refs/"))
    name = {};
  if (name.empty() || !validate_branch_name(root, name, git))
    return Err(ErrKind::Validation, "El upstream de la rama " + guillemets(branch) + " no es una rama remota válida.");
  return std::string(name);
}

}  // namespace

Result<PushDestination> current_push_destination(std::string_view root, GitRunner& git) {
  auto current = run_git(git, root, {"branch", "--show-current"});
  if (!current) return current.err();
  std::string branch = trim(current.value());
  if (branch.empty()) return Err(ErrKind::Validation, "Necesitas estar en una rama activa para hacer Push.");
  if (auto checked = validate_branch_name(root, branch, git); !checked) return checked.err();

  const auto no_upstream = [&branch] {
    return Err(ErrKind::Validation,
               "La rama " + guillemets(branch) + " no tiene upstream. Publícala para enviarla a un remoto.");
  };
  auto upstream_remote = config_value(root, "branch." + branch + ".remote", git);
  auto merge = config_value(root, "branch." + branch + ".merge", git);
  if (!upstream_remote || !merge) return no_upstream();
  auto merged = upstream_branch(root, branch, *merge, git);
  if (!merged) return merged.err();

  std::optional<std::string> remote = config_value(root, "branch." + branch + ".pushRemote", git);
  if (!remote) remote = config_value(root, "remote.pushDefault", git);
  if (!remote) remote = upstream_remote;
  // "." is the repository itself: a push there would move one of its own branches. (So is a
  // remote whose URL leads back into this repository; push_arguments refuses every push there.)
  if (*remote == ".") return no_upstream();
  if (auto checked = validate_remote_name(root, *remote, git); !checked) return checked.err();

  const std::string& target = *remote == *upstream_remote ? merged.value() : branch;
  std::string refspec = std::string(kHeads) + branch + ":" + std::string(kHeads) + target;
  return PushDestination{std::move(branch), std::move(*remote), std::move(refspec)};
}

}  // namespace tw::git
