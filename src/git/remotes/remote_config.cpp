/*
 * Writes a repository's remote settings by running Git commands and undoes its own earlier steps
 * when a later one fails. Adding a remote takes up to two commands, and a failure of the second
 * removes the remote just created. An edit first validates and reads, then works out the push URL
 * to write, and only then renames, sets the fetch URL and sets the push URL, in that order.
 * Previous holds the old URLs and Changed the steps begun, and the restore needs both to walk
 * back. Deleting is a single command after the name check.
 */
#include "git/remotes/remote_config.h"

#include <vector>

#include "core/text.h"
#include "git/branch_checks.h"
#include "git/remotes.h"
#include "git/remotes/remote_urls.h"

namespace tw::git {
namespace {

std::string guillemets(std::string_view name) { return "«" + std::string(name) + "»"; }

// With --push only the remote's push URL is written; without it the fetch URL is. The flag has to
// stand before --end-of-options, because Git takes what follows as the name and the URL.
Result<std::string> set_url(GitRunner& git, std::string_view root, std::string_view name, RemoteSide side,
                            const std::string& url) {
  GitArgs args = {"remote", "set-url"};
  if (side == RemoteSide::Push) args.emplace_back("--push");
  args.insert(args.end(), {"--end-of-options", std::string(name), url});
  return run_git(git, root, args);
}

Result<std::string> rename_remote(GitRunner& git, std::string_view root, std::string_view from, std::string_view to) {
  return run_git(git, root, {"remote", "rename", "--end-of-options", std::string(from), std::string(to)});
}

Result<std::string> remove_remote(GitRunner& git, std::string_view root, std::string_view name) {
  return run_git(git, root, {"remote", "remove", "--end-of-options", std::string(name)});
}

// ASCII letters folded, everything else compared as is.
bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // Equal sizes let one index serve both texts in the loop below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Adding 32 turns 'A' (65) into 'a' (97), so "Origin" matches "origin"; bytes outside A-Z pass
    // unchanged.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The steps a restore has to undo. The name is marked after its rename succeeded, the two URLs
// just before their write, so a write that fails is put back as well.
struct Changed {
  bool name = false;
  bool fetch = false;
  bool push = false;
};

// The URLs read before any change. Without a push URL of its own the remote pushes to its
// fetch URL; a restore then removes the push URL written meanwhile instead of pinning one.
struct Previous {
  std::optional<std::string> fetch;
  std::optional<std::string> push;
  // Kept apart from the push URL because Git reports the fetch URL for a remote without a push
  // URL, so the value alone cannot tell the two cases apart.
  bool own_push_url = false;
};

// Git exits with 5 when there is no such key: nothing was left to remove.
Result<std::string> unset_push_urls(GitRunner& git, std::string_view root, std::string_view name) {
  auto unset = run_git(git, root, {"config", "--unset-all", "remote." + std::string(name) + ".pushurl"});
  // The push flag is set before the write, so a failed write may have left no key at all; the
  // restore then counts as done.
  if (!unset && unset.err().from_git && unset.err().exit_code == 5) return std::string();
  return unset;
}

// Puts back, in the order push URL, fetch URL, name, what was changed; the notes of the
// steps that failed.
std::vector<std::string> restore_remote_configuration(GitRunner& git, std::string_view root, const RemoteEdit& edit,
                                                      const Previous& old, Changed changed) {
  std::vector<std::string> notes;
  // Both URL steps address the remote by its new name, so the rename back has to come last. A
  // failed step adds a note and the remaining ones still run.
  if (changed.push && old.push) {
    auto r = old.own_push_url ? set_url(git, root, edit.new_name, RemoteSide::Push, *old.push)
                              : unset_push_urls(git, root, edit.new_name);
    if (!r) notes.push_back("no se pudo restaurar la URL de Push: " + r.error());
  }
  if (changed.fetch && old.fetch) {
    if (auto r = set_url(git, root, edit.new_name, RemoteSide::Fetch, *old.fetch); !r)
      notes.push_back("no se pudo restaurar la URL de Fetch / Pull: " + r.error());
  }
  if (changed.name) {
    if (auto r = rename_remote(git, root, edit.new_name, edit.old_name); !r)
      notes.push_back("no se pudo restaurar el nombre " + guillemets(edit.old_name) + ": " + r.error());
  }
  return notes;
}

Err failed_change(const Err& failure, const std::vector<std::string>& notes) {
  // A full restore leaves the first failure as it was. Otherwise the notes are joined, "a" and "b"
  // becoming "a; b", and appended to its message.
  if (notes.empty()) return failure;
  std::string joined;
  for (const std::string& note : notes) joined += (joined.empty() ? "" : "; ") + note;
  return failure.with_message(failure.message +
                              " No se pudo restaurar por completo la configuración previa: " + joined + ".");
}

}  // namespace

Result<std::string> add_git_remote(std::string_view root, std::string_view name, std::string_view url,
                                   const std::optional<std::string>& push_url, GitRunner& git) {
  if (auto checked = validate_remote_name(root, name, git); !checked) return checked.err();
  auto fetch = checked_remote_url(url, "Escribe una URL válida para el remoto.");
  if (!fetch) return fetch.err();
  std::optional<std::string> push;
  if (push_url) {
    auto checked = checked_remote_url(*push_url, "Escribe una URL de publicación válida para el remoto.");
    if (checked) {
      // A blank push URL also fails the check above, but it means that no separate one is wanted;
      // only other text is refused.
      push = std::move(checked).value();
    } else if (!trim_view(*push_url).empty()) {
      return checked.err();
    }
  }
  auto added = run_git(git, root, {"remote", "add", "--end-of-options", std::string(name), fetch.value()});
  if (!added) return added.err();
  // Git pushes to the fetch URL when no push URL is set, so an equal one is not written. Both
  // sides are already trimmed here.
  if (push && *push != fetch.value()) {
    auto set = set_url(git, root, name, RemoteSide::Push, *push);
    if (!set) {
      // The add above succeeded, so the remote under this name is the one this call created and
      // removing it loses no earlier configuration.
      auto removed = remove_remote(git, root, name);
      if (removed)
        return set.err().with_message("No se pudo configurar la URL de publicación; se deshizo el alta del remoto. " +
                                      set.error());
      return set.err().with_message("No se pudo configurar la URL de publicación (" + set.error() +
                                    ") ni deshacer el alta del remoto (" + removed.error() + ").");
    }
  }
  return trim_git_output(std::move(added).value());
}

Result<std::string> update_remote(std::string_view root, const RemoteEdit& edit, GitRunner& git) {
  if (auto checked = validate_remote_name(root, edit.old_name, git); !checked) return checked.err();
  if (auto checked = validate_remote_name(root, edit.new_name, git); !checked) return checked.err();
  std::optional<std::string> new_fetch;
  if (edit.fetch_url) {
    auto checked = checked_remote_url(*edit.fetch_url, "Escribe una URL válida para Fetch / Pull.");
    if (!checked) return checked.err();
    new_fetch = std::move(checked).value();
  }
  std::optional<std::string> new_push;
  // An empty push URL is meaningful here, so checked_remote_url, which refuses empty text, is not
  // used and its other two checks are repeated.
  if (edit.push_url) {
    std::string trimmed = trim(*edit.push_url);
    if (!trimmed.empty() && trimmed.front() == '-')
      return Err(ErrKind::Validation, "Escribe una URL válida para Push.");
    if (!trimmed.empty() && !url_transport_allowed(trimmed))
      return Err(ErrKind::Validation, std::string(kTransportRefusal));
    new_push = std::move(trimmed);
  }

  auto remotes = read_remotes(root, git);
  if (!remotes) return remotes.err();
  bool present = false;
  bool taken = false;
  for (const GitRemote& remote : remotes.value()) {
    if (remote.name == edit.old_name) {
      // The remote being edited never counts as taken, so "origin" can become "Origin", while
      // another remote already named "ORIGIN" blocks that.
      present = true;
    } else if (same_ignoring_ascii_case(remote.name, edit.new_name)) {
      taken = true;
    }
  }
  if (!present) return Err(ErrKind::NotFound, "El remoto " + guillemets(edit.old_name) + " ya no existe.");
  const bool renaming = edit.new_name != edit.old_name;
  if (renaming && taken)
    return Err(ErrKind::Validation, "Ya existe un remoto llamado " + guillemets(edit.new_name) + ".");

  Previous old;
  // A pure rename skips these reads, so it also works on a remote with several URLs, which
  // read_single_remote_url refuses.
  if (new_fetch || new_push) {
    auto fetch = read_single_remote_url(root, edit.old_name, RemoteSide::Fetch, git);
    if (!fetch) return fetch.err();
    auto push = read_single_remote_url(root, edit.old_name, RemoteSide::Push, git);
    if (!push) return push.err();
    old.fetch = std::move(fetch).value();
    old.push = std::move(push).value();
    old.own_push_url = git_succeeds(git, root, {"config", "--get-all", "remote." + edit.old_name + ".pushurl"});
  }
  const std::optional<std::string>& old_fetch = old.fetch;
  const std::optional<std::string>& old_push = old.push;

  // Stays empty when the push URL is to be left alone. With fetch A and push A, a new fetch B
  // alone also writes B for push; with push C, C stays. An empty push URL writes B, or A when the
  // fetch URL is kept.
  std::optional<std::string> push_to_write;
  if (new_push && !new_push->empty()) {
    push_to_write = new_push;
  } else if (new_push) {
    push_to_write = new_fetch ? new_fetch : old_fetch;
  } else if (new_fetch && old_push == old_fetch) {
    push_to_write = new_fetch;
  }

  Changed changed;
  // Renaming first lets each later write use the new name, which equals the old one when nothing
  // is renamed. A failure here needs no restore, as no URL has been touched.
  if (renaming) {
    auto renamed = rename_remote(git, root, edit.old_name, edit.new_name);
    if (!renamed) return renamed.err();
    changed.name = true;
  }
  if (new_fetch) {
    changed.fetch = true;
    auto set = set_url(git, root, edit.new_name, RemoteSide::Fetch, *new_fetch);
    if (!set) return failed_change(set.err(), restore_remote_configuration(git, root, edit, old, changed));
  }
  if (push_to_write) {
    changed.push = true;
    auto set = set_url(git, root, edit.new_name, RemoteSide::Push, *push_to_write);
    if (!set) return failed_change(set.err(), restore_remote_configuration(git, root, edit, old, changed));
  }
  if (renaming)
    return "Remoto " + guillemets(edit.old_name) + " renombrado a " + guillemets(edit.new_name) + " y actualizado.";
  return "Remoto " + guillemets(edit.old_name) + " actualizado.";
}

Result<std::string> delete_remote(std::string_view root, std::string_view name, GitRunner& git) {
  if (auto checked = validate_remote_name(root, name, git); !checked) return checked.err();
  // The remote list is not read first, so an unknown name is left for Git to refuse.
  return trim_git_output(remove_remote(git, root, name));
}

}  // namespace tw::git
