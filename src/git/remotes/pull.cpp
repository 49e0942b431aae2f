#include "git/remotes/pull.h"

#include <optional>

#include "background/keyed_turn.h"
#include "core/text.h"

namespace tw::git {
namespace {

// The commit HEAD names; none on a branch without commits.
std::optional<std::string> head_commit(std::string_view root, GitRunner& git) {
  auto hash = run_git(git, root, {"rev-parse", "--verify", "--quiet", "--end-of-options", "HEAD^{commit}"});
  if (!hash) return std::nullopt;
  return trim(hash.value());
}

// Without an upstream there is nothing to pull from, and Git's words for it ("no such branch"
// on a branch without commits, "no upstream configured") say neither why nor what to do.
Status require_upstream(std::string_view root, GitRunner& git) {
  auto upstream = run_git(git, root, {"rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{upstream}"});
  if (upstream) return ok_status();
  auto current = run_git(git, root, {"branch", "--show-current"});
  const std::string branch = current ? trim(current.value()) : std::string();
  if (branch.empty())
    return upstream.err().explained("No estás en ninguna rama: cambia a una rama para hacer Pull.",
                                    upstream.err().original_text());
  const std::string named = "«" + branch + "»";
  if (!head_commit(root, git))
    return upstream.err().explained("La rama " + named +
                                        " todavía no tiene commits ni una rama remota de la que traer cambios. Haz "
                                        "el primer commit y publícala con Push.",
                                    upstream.err().original_text());
  return upstream.err().explained("La rama " + named +
                                      " no sigue ninguna rama remota. Publícala con Push, o vincúlala a una rama "
                                      "remota desde su menú en la lista de ramas.",
                                  upstream.err().original_text());
}

// A pull that cannot fast-forward. The window integrates only local branches (its merge and
// rebase choose among them), so the way to take in the remote's commits goes through a local
// branch made from the remote one: each step names what the window shows. The window gives the
// same steps, word for word, once a refused push's fetch shows the branches diverged
// (ui/src/sync/messages.ts, `divergedSteps`); a change to one is a change to both.
Err diverged_pull(const Err& failure, std::string_view root, GitRunner& git) {
  auto upstream = run_git(git, root, {"rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{upstream}"});
  auto current = run_git(git, root, {"branch", "--show-current"});
  if (!upstream || !current) return failure;
  const std::string remote = "«" + trim(upstream.value()) + "»";
  const std::string branch = "«" + trim(current.value()) + "»";
  return failure.explained(branch + " y " + remote +
                               " tienen commits propios, y Pull solo avanza la rama cuando no han divergido. Para "
                               "integrarlas: en la lista de ramas, abre el menú de " +
                               remote +
                               ", elige «Crear rama desde este punto» y crea la rama con «Nueva rama»; después cambia "
                               "de nuevo a " +
                               branch + " y pulsa «Merge» en la barra de comandos para fusionar en ella la rama nueva.",
                           failure.original_text());
}

}  // namespace

Json to_json(const PullOutcome& outcome) {
  Json out = Json::object();
  out["output"] = outcome.output;
  out["integrated"] = outcome.integrated;
  return out;
}

Result<PullOutcome> pull_repository(std::string_view root, TransferProgress& progress, GitRunner& git) {
  progress.started(1);
  {
    OutOfTurn network;
    auto fetched = run_transfer(git, root, {"fetch"}, std::nullopt);
    if (!fetched) return progress.finish(Result<PullOutcome>(fetched.err()));
  }
  if (auto known = require_upstream(root, git); !known) return progress.finish(Result<PullOutcome>(known.err()));
  const std::optional<std::string> before = head_commit(root, git);
  // A large checkout may take long too: the transfer's limit, not a local run's.
  auto merged = run_transfer(git, root, {"merge", "--ff-only", "--no-autostash", "@{upstream}"}, std::nullopt);
  if (!merged && merged.error_kind() == ErrKind::Diverged)
    return progress.finish(Result<PullOutcome>(diverged_pull(merged.err(), root, git)));
  if (!merged) return progress.finish(Result<PullOutcome>(merged.err()));
  PullOutcome outcome{std::move(merged).value(), head_commit(root, git) != before};
  return progress.finish(Result<PullOutcome>(std::move(outcome)));
}

}  // namespace tw::git
