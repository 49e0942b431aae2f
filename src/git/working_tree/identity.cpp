#include "git/working_tree/identity.h"

#include "command/app_paths.h"
#include "core/text.h"
#include "git/runner.h"
#include "git/working_tree/answers.h"
#include "git/working_tree/text_rules.h"
#include "platform/file_lock.h"
#include "platform/local_files.h"

namespace tw::git {
namespace {

constexpr const char* kNameMessage = "El nombre de autor debe tener entre 1 y 120 caracteres.";
constexpr const char* kEmailMessage = "Escribe un correo válido para identificar tus commits.";
constexpr const char* kMissingIdentity =
    "Configura una identidad Git completa (user.name y user.email) antes de crear o reescribir este commit. "
    "Puedes hacerlo desde Ajustes > Identidad.";

std::optional<std::string> configured_value(Result<std::string> run) {
  if (!run) return std::nullopt;
  std::string value = trim(run.value());
  if (value.empty()) return std::nullopt;
  return value;
}

// Saves of the global identity, from this process and from the application's other processes,
// take turns on a lock file in the data folder: the two keys of one save are written (or put
// back) before the next save reads what it will restore on a failure. Without the data folder
// the saves go on unordered; Git's own lock still keeps the file whole.
std::optional<platform::FileLock> identity_save_turn() {
  auto data = app_data_dir();
  if (!data || !platform::ensure_private_folder(data.value())) return std::nullopt;
  auto lock = platform::FileLock::acquire(data.value() + "/global-identity");
  if (!lock) return std::nullopt;
  return std::move(lock).value();
}

// Puts one global key back: the previous value, or no value at all.
Status restore_global_git_config(const std::string& key, const std::optional<std::string>& previous, GitRunner& git) {
  GitArgs args = previous ? GitArgs{"config", "--global", "--replace-all", key, *previous}
                          : GitArgs{"config", "--global", "--unset-all", key};
  auto run = run_git(git, ".", args);
  if (!run) {
    // Unsetting a key that is already gone is not a failure of the restore.
    if (!previous && !read_global_git_config(key, git)) return ok_status();
    return run.err();
  }
  return ok_status();
}

struct ScopedIdentity {
  std::optional<std::string> local_name, local_email, global_name, global_email;
};

// The identity keys of the repository's own and the global configuration, in one Git run:
// `scope NUL key LF value NUL` per entry, the last entry of a key in a scope being the one
// Git uses; other scopes are not read.
ScopedIdentity read_scoped_identity(std::string_view root, GitRunner& git) {
  ScopedIdentity out;
  auto run = run_git(git, root, {"config", "-z", "--show-scope", "--get-regexp", "^user\\.(name|email)$"});
  if (!run) return out;
  const std::string& text = run.value();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t scope_end = text.find('\0', at);
    if (scope_end == std::string::npos) break;
    std::size_t entry_end = text.find('\0', scope_end + 1);
    if (entry_end == std::string::npos) break;
    std::string_view scope(text.data() + at, scope_end - at);
    std::string_view entry(text.data() + scope_end + 1, entry_end - scope_end - 1);
    at = entry_end + 1;
    std::size_t newline = entry.find('\n');
    std::string_view key = entry.substr(0, newline);
    std::string value = newline == std::string_view::npos ? std::string() : trim(entry.substr(newline + 1));
    std::optional<std::string> kept = value.empty() ? std::nullopt : std::optional<std::string>(value);
    if (scope == "local" && key == "user.name") out.local_name = kept;
    if (scope == "local" && key == "user.email") out.local_email = kept;
    if (scope == "global" && key == "user.name") out.global_name = kept;
    if (scope == "global" && key == "user.email") out.global_email = kept;
  }
  return out;
}

}  // namespace

Json to_json(const CommitIdentity& identity) {
  Json out = Json::object();
  out["name"] = optional_json(identity.name);
  out["email"] = optional_json(identity.email);
  out["source"] = identity.source;
  return out;
}

std::optional<std::string> read_git_config(std::string_view root, std::string_view scope, const std::string& key,
                                           GitRunner& git) {
  return configured_value(run_git(git, root, {"config", std::string(scope), "--get", key}));
}

std::optional<std::string> read_global_git_config(const std::string& key, GitRunner& git) {
  return configured_value(run_git(git, ".", {"config", "--global", "--get", key}));
}

CommitIdentity global_commit_identity(GitRunner& git) {
  CommitIdentity identity;
  identity.name = read_global_git_config("user.name", git);
  identity.email = read_global_git_config("user.email", git);
  identity.source = identity.name && identity.email       ? "global"
                    : (!identity.name && !identity.email) ? "missing"
                                                          : "mixed";
  return identity;
}

Status validate_commit_identity(std::string_view name, std::string_view email) {
  if (name.empty() || count_scalars(name) > 120 || has_control_character(name))
    return Err(ErrKind::Validation, kNameMessage);
  if (email.empty() || email.size() > 320 || has_white_space(email) || has_control_character(email))
    return Err(ErrKind::Validation, kEmailMessage);
  std::size_t at = email.find('@');
  if (at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos || at == 0 ||
      at + 1 == email.size())
    return Err(ErrKind::Validation, kEmailMessage);
  return ok_status();
}

Status require_commit_identity(std::string_view root, GitRunner& git) {
  ScopedIdentity read = read_scoped_identity(root, git);
  // The repository's own value, else the global one.
  auto name = read.local_name ? read.local_name : read.global_name;
  auto email = read.local_email ? read.local_email : read.global_email;
  if (!name || !email) return Err(ErrKind::Validation, kMissingIdentity);
  return validate_commit_identity(*name, *email);
}

Result<CommitIdentity> save_global_commit_identity(const std::string& name_arg, const std::string& email_arg,
                                                   GitRunner& git) {
  std::string name = trim(name_arg);
  std::string email = trim(email_arg);
  if (auto valid = validate_commit_identity(name, email); !valid) return valid.err();
  const std::optional<platform::FileLock> turn = identity_save_turn();
  auto previous_name = read_global_git_config("user.name", git);
  auto previous_email = read_global_git_config("user.email", git);
  if (auto written = run_git(git, ".", {"config", "--global", "--replace-all", "user.name", name}); !written)
    return written.err();
  if (auto written = run_git(git, ".", {"config", "--global", "--replace-all", "user.email", email}); !written) {
    auto name_back = restore_global_git_config("user.name", previous_name, git);
    auto email_back = restore_global_git_config("user.email", previous_email, git);
    if (name_back && email_back) return written.err();
    // The user must know that the configuration was left half written.
    const std::string& cause = !name_back ? name_back.error() : email_back.error();
    return written.err().with_message(with_failed_restore(written.error(), "la identidad global anterior", cause));
  }
  return global_commit_identity(git);
}

}  // namespace tw::git
