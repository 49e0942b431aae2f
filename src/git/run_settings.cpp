#include "git/run_settings.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/lock_holders.h"

namespace tw::git {

const std::vector<std::string>& pinned_config_args() {
  // Each one changes what Git prints when a user sets it:
  //  - diff.noprefix / diff.mnemonicPrefix drop or rename the "a/" and "b/" of patch
  //    headers, and `git apply` would then strip the first folder of the path; newer Gits
  //    also read diff.srcPrefix / diff.dstPrefix (older ones ignore the keys);
  //  - diff.suppressBlankEmpty prints an empty context line without its leading space;
  //  - diff.submodule=log prints a commit summary instead of the "Subproject commit" lines;
  //  - diff.renames / status.renames = copies report a copy as a rename of a file that
  //    still exists;
  //  - color.ui=always, and each of the specific colour keys, which win over color.ui,
  //    put escape sequences into diffs, status, branch lists and push messages;
  //  - core.quotePath=true escapes every non-ASCII byte of a path;
  //  - log.showSignature prints gpg's verification text into log and show output;
  //  - i18n.logOutputEncoding re-encodes names and messages away from UTF-8.
  static const std::vector<std::string> args = {"-c", "diff.noprefix=false",
                                                "-c", "diff.mnemonicPrefix=false",
                                                "-c", "diff.srcPrefix=a/",
                                                "-c", "diff.dstPrefix=b/",
                                                "-c", "diff.suppressBlankEmpty=false",
                                                "-c", "diff.submodule=short",
                                                "-c", "diff.renames=true",
                                                "-c", "status.renames=true",
                                                "-c", "color.ui=false",
                                                "-c", "color.diff=false",
                                                "-c", "color.status=false",
                                                "-c", "color.branch=false",
                                                "-c", "color.grep=false",
                                                "-c", "color.remote=false",
                                                "-c", "color.push=false",
                                                "-c", "color.transport=false",
                                                "-c", "color.advice=false",
                                                "-c", "core.quotePath=false",
                                                "-c", "log.showSignature=false",
                                                "-c", "i18n.logOutputEncoding=UTF-8"};
  return args;
}

const std::vector<std::string>& removed_environment() {
  // What `git rev-parse --local-env-vars` lists (they would point Git at another repository
  // than the working folder's); LANGUAGE, which would translate Git's messages;
  // GIT_EXTERNAL_DIFF, which hands diffs to another program; GIT_DIFF_OPTS, whose "-u0"
  // would beat even an explicit --unified=3.
  static const std::vector<std::string> names = {"GIT_ALTERNATE_OBJECT_DIRECTORIES",
                                                 "GIT_CONFIG",
                                                 "GIT_CONFIG_PARAMETERS",
                                                 "GIT_CONFIG_COUNT",
                                                 "GIT_OBJECT_DIRECTORY",
                                                 "GIT_DIR",
                                                 "GIT_WORK_TREE",
                                                 "GIT_IMPLICIT_WORK_TREE",
                                                 "GIT_GRAFT_FILE",
                                                 "GIT_INDEX_FILE",
                                                 "GIT_NO_REPLACE_OBJECTS",
                                                 "GIT_REPLACE_REF_BASE",
                                                 "GIT_PREFIX",
                                                 "GIT_INTERNAL_SUPER_PREFIX",
                                                 "GIT_SHALLOW_FILE",
                                                 "GIT_COMMON_DIR",
                                                 "LANGUAGE",
                                                 "GIT_EXTERNAL_DIFF",
                                                 "GIT_DIFF_OPTS"};
  return names;
}

const std::vector<std::pair<std::string, std::string>>& fixed_environment() {
  // GIT_OPTIONAL_LOCKS=0: a read (status, diff) never takes index.lock to store refreshed
  // file times, so it cannot make a concurrent stage or commit fail.
  static const std::vector<std::pair<std::string, std::string>> pairs = {{"GIT_TERMINAL_PROMPT", "0"},
                                                                         {"GIT_EDITOR", "true"},
                                                                         {"LC_ALL", "C.UTF-8"},
                                                                         {"GIT_LITERAL_PATHSPECS", "1"},
                                                                         {"GIT_OPTIONAL_LOCKS", "0"}};
  return pairs;
}

bool is_local_read(const std::vector<std::string>& args) {
  std::size_t at = 0;
  while (at + 1 < args.size() && args[at] == "-c") at += 2;
  if (at >= args.size()) return false;
  // Pure readers: no transfer (so no credential or host-key prompt), no ref update (which
  // runs the reference-transaction hook), no checkout or commit hooks, no editor. `status`
  // takes no lock (GIT_OPTIONAL_LOCKS=0 above).
  static constexpr std::array<std::string_view, 30> kReaders = {
      "--version",  "blame",         "cat-file", "check-attr", "check-ignore", "check-ref-format",
      "cherry",     "count-objects", "describe", "diff",       "diff-files",   "diff-index",
      "diff-tree",  "for-each-ref",  "grep",     "log",        "ls-files",     "ls-tree",
      "merge-base", "merge-tree",    "name-rev", "range-diff", "rev-list",     "rev-parse",
      "shortlog",   "show",          "show-ref", "status",     "var",          "version"};
  const std::string_view command = args[at];
  if (std::find(kReaders.begin(), kReaders.end(), command) != kReaders.end()) return true;
  // Subcommands that read in one form and write or transfer in others.
  const bool bare = at + 1 == args.size();
  const std::string_view form = bare ? std::string_view{} : std::string_view(args[at + 1]);
  if (command == "remote") return bare || form == "-v" || form == "get-url";
  if (command == "stash") return form == "list" || form == "show";
  if (command == "worktree") return form == "list";
  if (command == "branch") return form == "--show-current";
  if (command == "config")
    return form == "--get" || form == "--get-all" || form == "--get-regexp" || form == "--list" || form == "-l";
  return false;
}

bool git_process_reads_only(const std::vector<std::string>& args) {
  const std::size_t at = platform::git_subcommand_index(args);
  if (at >= args.size()) return false;
  return is_local_read(std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(at), args.end()));
}

}  // namespace tw::git
