/*
 * Maps the words of a Git command line to a set of bits. git_writes() skips Git's own options,
 * answers 0 for a local read, and hands the subcommand and the words after it to writes_of(),
 * which gives a fixed answer or asks a helper that looks at the options and operands. Where the
 * words leave the form open, as in a checkout without "--", the wider set is returned.
 * allowed_by() gives a declaration in the same bits, so the two sets can be compared, and
 * describe_writes() turns a set into text.
 */
#include "git/git_writes.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "git/run_settings.h"
#include "platform/lock_holders.h"

namespace tw::git {
namespace {

using Words = std::vector<std::string>;

// Words are compared whole: "--cached" is found, but an option that carries its value, such as
// "--format=%H", has to be looked for with has_prefix().
bool has(const Words& words, std::initializer_list<std::string_view> any) {
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& word) { return std::find(any.begin(), any.end(), word) != any.end(); });
}

bool has_prefix(const Words& words, std::string_view prefix) {
  return std::any_of(words.begin(), words.end(), [&](const std::string& word) { return word.starts_with(prefix); });
}

// The words that are not options (paths and names), up to "--" when `stop` is set.
Words operands(const Words& words, std::initializer_list<std::string_view> taking_value = {}) {
  Words out;
  for (std::size_t at = 0; at < words.size(); ++at) {
    const std::string& word = words[at];
    // The scan ends at the first "--" in each call; whether paths follow it is told by
    // names_paths().
    if (word == "--") break;
    if (std::find(taking_value.begin(), taking_value.end(), word) != taking_value.end()) {
      // Steps over the option's value: in `-m note refs/stash`, "note" is not taken for a name. An
      // option standing last just ends the loop.
      ++at;
      continue;
    }
    if (!word.starts_with("-")) out.push_back(word);
  }
  return out;
}

// Whether anything follows "--": paths named.
bool names_paths(const Words& words) {
  auto dashes = std::find(words.begin(), words.end(), "--");
  // A "--" with nothing after it names no path, so `checkout main --` still counts as a switch of
  // branch.
  return dashes != words.end() && dashes + 1 != words.end();
}

// ORIG_HEAD and its like fall under HEAD, while refs/remotes/origin/HEAD ends in "/HEAD" and
// counts as an ordinary reference.
GitWrites reference_writes(std::string_view name) {
  if (name == "refs/stash" || name == "stash") return kWritesStash;
  if (name == "HEAD" || name.ends_with("_HEAD")) return kWritesHead;
  return kWritesRefs;
}

// What the operations Git keeps state for write: everything of a work tree but a removal.
constexpr GitWrites kOperation = kWritesFiles | kWritesIndex | kWritesHead | kWritesRefs | kWritesState;

// --quit only forgets the operation and leaves files, index and HEAD alone. --abort goes back to
// the starting point, which may move the branch HEAD names (the HEAD bit) but is counted with no
// other reference. Starting, --continue and --skip get the whole set.
GitWrites sequencer_writes(const Words& rest) {
  if (has(rest, {"--quit"})) return kWritesState;
  if (has(rest, {"--abort"})) return kWritesFiles | kWritesIndex | kWritesHead | kWritesState;
  return kOperation;
}

GitWrites reset_writes(const Words& rest) {
  // Paths are looked at first: `reset HEAD -- a.txt` rewrites index entries and leaves HEAD where
  // it is. With no paths and no mode option Git resets in --mixed mode, which is the last return.
  if (names_paths(rest)) return kWritesIndex;
  if (has(rest, {"--soft"})) return kWritesHead;
  if (has(rest, {"--hard", "--merge", "--keep"})) return kWritesFiles | kWritesIndex | kWritesHead;
  return kWritesIndex | kWritesHead;
}

GitWrites stash_writes(const Words& rest) {
  // A bare `git stash` is a push. An option as first word, as in `stash -u`, matches no form below
  // and reaches the last return, which is the answer for a push as well. apply keeps its stash
  // entry and so lacks the stash bit that pop has.
  const std::string form = rest.empty() ? std::string("push") : rest.front();
  if (form == "list" || form == "show" || form == "create") return 0;
  if (form == "store" || form == "drop" || form == "clear") return kWritesStash;
  if (form == "apply") return kWritesFiles | kWritesIndex;
  if (form == "branch") return kOperation | kWritesStash;
  // push, save, pop, and options of a bare `git stash`
  return kWritesFiles | kWritesIndex | kWritesStash;
}

GitWrites branch_writes(const Words& rest) {
  // One listing option anywhere makes the call a read; `branch topic` has none and counts as a
  // write.
  if (rest.empty() || has(rest, {"--show-current", "--list", "-l", "--contains", "--no-contains", "--merged",
                                 "--no-merged", "--points-at", "-v", "-vv", "-a", "-r"}))
    return 0;
  if (has_prefix(rest, "--format")) return 0;
  // Creating, deleting, renaming or setting an upstream; a rename of the branch HEAD names moves
  // HEAD with it.
  return kWritesRefs | kWritesHead;
}

GitWrites tag_writes(const Words& rest) {
  if (rest.empty() || has(rest, {"-l", "--list", "--contains", "--no-contains", "--points-at", "--merged",
                                 "--no-merged", "-v", "--verify"}))
    return 0;
  // -n may carry its number in the same word, as in "-n3", so it is matched as a prefix.
  if (has_prefix(rest, "--format") || has_prefix(rest, "-n")) return 0;
  return kWritesRefs;
}

GitWrites update_ref_writes(const Words& rest) {
  // With --stdin the names come from the input, which the arguments do not show, so each kind of
  // reference is counted.
  if (has(rest, {"--stdin"})) return kWritesRefs | kWritesHead | kWritesStash;
  // `update-ref -m note refs/stash abc` leaves {refs/stash, abc}: the first is the reference, the
  // other its new value.
  const Words names = operands(rest, {"-m"});
  if (names.empty()) return kWritesRefs;
  return reference_writes(names.front());
}

GitWrites symbolic_ref_writes(const Words& rest) {
  if (has(rest, {"-d", "--delete"})) return kWritesHead;
  // One name reads the reference, two set it: `symbolic-ref HEAD refs/heads/main` has 2 and gives
  // kWritesHead. The text after -m is skipped so that it does not count as a name.
  return operands(rest, {"-m"}).size() >= 2 ? kWritesHead : 0;
}

GitWrites reflog_writes(const Words& rest) {
  if (rest.empty() || rest.front() == "show" || rest.front() == "exists") return 0;
  const Words names = operands(Words(rest.begin() + 1, rest.end()));
  GitWrites out = 0;
  // "HEAD@{2}" is cut to "HEAD" and gives the HEAD bit; without "@{" the whole name is kept. The
  // bits of several names add up.
  for (const std::string& name : names) out |= reference_writes(name.substr(0, name.find("@{")));
  // Without a name, as in `reflog expire --all`, the logs of references are counted.
  return out == 0 ? kWritesRefs : out;
}

GitWrites config_writes(const Words& rest) {
  if (has(rest,
          {"--get", "--get-all", "--get-regexp", "--get-urlmatch", "--list", "-l", "--get-color", "--get-colorbool"}))
    return 0;
  // The user's own settings, not the repository's.
  if (has(rest, {"--global", "--system"})) return 0;
  return kWritesRefs;
}

GitWrites remote_writes(const Words& rest) {
  if (rest.empty() || rest.front() == "-v" || rest.front() == "--verbose" || rest.front() == "get-url" ||
      rest.front() == "show")
    return 0;
  // add, rename, remove and the like change the configuration and may change remote branches; both
  // share this bit.
  return kWritesRefs;
}

GitWrites worktree_writes(const Words& rest) {
  const std::string form = rest.empty() ? std::string() : rest.front();
  if (form == "list") return 0;
  // A worktree is unlocked only to be taken away.
  if (form == "remove" || form == "prune" || form == "move" || form == "unlock") return kWritesRemoval;
  // add (a new folder, its administrative files and perhaps a branch), lock, repair
  return kWritesRefs;
}

GitWrites checkout_writes(const Words& rest) {
  // Files out of the index or a commit, or a switch of branch (which may create one).
  if (names_paths(rest)) return kWritesFiles | kWritesIndex;
  // Without "--", `checkout main` and `checkout a.txt` look alike from the words, so both get the
  // wider set.
  return kWritesFiles | kWritesIndex | kWritesHead | kWritesRefs;
}

GitWrites apply_writes(const Words& rest) {
  // The reporting options win over the others: `apply --check --cached` counts as nothing.
  if (has(rest, {"--check", "--stat", "--numstat", "--summary"})) return 0;
  if (has(rest, {"--cached"})) return kWritesIndex;
  if (has(rest, {"--index"})) return kWritesFiles | kWritesIndex;
  return kWritesFiles;
}

GitWrites read_tree_writes(const Words& rest) { return has(rest, {"-u"}) ? kWritesFiles | kWritesIndex : kWritesIndex; }

GitWrites restore_writes(const Words& rest) {
  const bool staged = has(rest, {"--staged", "-S"});
  const bool worktree = has(rest, {"--worktree", "-W"});
  // --staged alone leaves the files as they are; with --worktree beside it both are written.
  // Without --staged, files are what Git restores by default.
  if (staged && !worktree) return kWritesIndex;
  if (staged) return kWritesFiles | kWritesIndex;
  return kWritesFiles;
}

GitWrites writes_of(const std::string& command, const Words& rest) {
  // Creating objects only, or a new repository.
  static constexpr std::string_view kNoWrites[] = {"hash-object", "commit-tree", "mktree", "mktag",
                                                   "write-tree",  "ls-remote",   "init",   "clone"};
  if (std::find(std::begin(kNoWrites), std::end(kNoWrites), command) != std::end(kNoWrites)) return 0;
  if (command == "add" || command == "mv" || command == "update-index") return kWritesFiles | kWritesIndex;
  if (command == "rm") return has(rest, {"--cached"}) ? kWritesIndex : kWritesFiles | kWritesIndex;
  if (command == "apply") return apply_writes(rest);
  if (command == "checkout") return checkout_writes(rest);
  if (command == "checkout-index" || command == "clean") return has(rest, {"-n", "--dry-run"}) ? 0 : kWritesFiles;
  if (command == "restore") return restore_writes(rest);
  // -p prints the merged text instead of overwriting the first file named.
  if (command == "merge-file") return has(rest, {"-p", "--stdout"}) ? 0 : kWritesFiles;
  if (command == "read-tree") return read_tree_writes(rest);
  if (command == "reset") return reset_writes(rest);
  if (command == "switch") return kWritesFiles | kWritesIndex | kWritesHead | kWritesRefs;
  // A commit that concludes a merge also removes MERGE_HEAD, hence the state bit.
  if (command == "commit") return kWritesIndex | kWritesHead | kWritesState;
  if (command == "cherry-pick" || command == "revert" || command == "merge" || command == "rebase" || command == "am")
    return sequencer_writes(rest);
  if (command == "pull") return kOperation;
  if (command == "stash") return stash_writes(rest);
  if (command == "branch") return branch_writes(rest);
  if (command == "tag") return tag_writes(rest);
  if (command == "update-ref") return update_ref_writes(rest);
  if (command == "symbolic-ref") return symbolic_ref_writes(rest);
  if (command == "reflog") return reflog_writes(rest);
  if (command == "config") return config_writes(rest);
  if (command == "remote") return remote_writes(rest);
  if (command == "worktree") return worktree_writes(rest);
  // Remote branches and FETCH_HEAD; a push writes the remote branches it updated, except for
  // tags, which have none.
  if (command == "fetch") return kWritesRefs;
  // A submodule's checkout is part of the work tree's files.
  if (command == "submodule") return !rest.empty() && rest.front() == "status" ? 0 : kWritesFiles;
  if (command == "push") {
    const Words names = operands(rest);
    // The first operand is the remote, the others are refspecs, and a leading ":" deletes. `push
    // origin refs/tags/v1` gives 0. `push origin` names no refspec, and all_of() over an empty
    // range is true, so the size is checked first.
    const bool only_tags = names.size() >= 2 && std::all_of(names.begin() + 1, names.end(), [](const std::string& n) {
                             return n.starts_with("refs/tags/") || n.starts_with(":refs/tags/");
                           });
    return only_tags ? 0 : kWritesRefs;
  }
  // A subcommand needs its own line above before a declaration narrower than everything can cover
  // it.
  return kWritesEverything;
}

}  // namespace

GitWrites git_writes(const std::vector<std::string>& args) {
  const std::size_t at = platform::git_subcommand_index(args);
  // Only Git's own options were given, with no subcommand to run.
  if (at >= args.size()) return 0;
  const Words from_command(args.begin() + static_cast<std::ptrdiff_t>(at), args.end());
  // Has to come before writes_of(), where a reading subcommand without a line of its own would
  // count as writing everything.
  if (is_local_read(from_command)) return 0;
  return writes_of(from_command.front(), Words(from_command.begin() + 1, from_command.end()));
}

// Index includes the files bit, without which `add`, counted as files and index, would not fit.
// Refs includes HEAD and the stash, as `update-ref --stdin` is counted with all three. A value
// that no case matches allows nothing.
GitWrites allowed_by(Writes writes) {
  switch (writes) {
    case Writes::Nothing:
      return 0;
    case Writes::Index:
      return kWritesFiles | kWritesIndex;
    case Writes::Stash:
      return kWritesStash;
    case Writes::Refs:
      return kWritesHead | kWritesRefs | kWritesStash;
    case Writes::WorkTree:
      return kWritesEverything;
    case Writes::Removal:
      return kWritesRemoval;
  }
  return 0;
}

// The names come in the order of kNames: kWritesHead | kWritesIndex is 4 | 2 = 6 and reads "the
// index, HEAD".
std::string describe_writes(GitWrites writes) {
  static constexpr std::pair<GitWrites, std::string_view> kNames[] = {{kWritesFiles, "the work tree's files"},
                                                                      {kWritesIndex, "the index"},
                                                                      {kWritesHead, "HEAD"},
                                                                      {kWritesRefs, "references"},
                                                                      {kWritesStash, "the stash"},
                                                                      {kWritesState, "Git's state files"},
                                                                      {kWritesRemoval, "a worktree's removal"}};
  std::string out;
  for (const auto& [flag, name] : kNames) {
    if ((writes & flag) == 0) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out.empty() ? std::string("nothing") : out;
}

}  // namespace tw::git
