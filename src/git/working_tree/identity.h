// The author identity rules: the gate every commit-creating or commit-rewriting operation
// runs first, the validation of a name and an e-mail, and Git's global identity, which the
// interface presents as this computer's fallback identity.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

struct CommitIdentity {
  std::optional<std::string> name;
  std::optional<std::string> email;
  std::string source;  // "global", "missing" or "mixed"
};

Json to_json(const CommitIdentity& identity);

// `git config <scope> --get <key>` in the root; a value counts only when Git succeeds and
// the trimmed output is not empty. Failures read as unset.
std::optional<std::string> read_git_config(std::string_view root, std::string_view scope, const std::string& key,
                                           GitRunner& git);
// The same for the global scope, run in the process's current folder (no repository needed).
std::optional<std::string> read_global_git_config(const std::string& key, GitRunner& git);

CommitIdentity global_commit_identity(GitRunner& git);

// Checks a name and an e-mail as given (callers trim them first).
Status validate_commit_identity(std::string_view name, std::string_view email);

// Succeeds when the effective identity (local values before global ones, key by key) is
// complete and valid.
Status require_commit_identity(std::string_view root, GitRunner& git);

// Trims, validates and writes both global values; a failed e-mail write puts the name and
// the e-mail back as they were. Saves of this and the application's other processes take
// turns, and a write refused by another Git's lock on the file is tried again for a moment
// (a lock still held then is a failure of kind Locked). Answers the identity read afresh.
Result<CommitIdentity> save_global_commit_identity(const std::string& name, const std::string& email, GitRunner& git);

}  // namespace tw::git
