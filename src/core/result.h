// A value or one user-facing message. Every backend operation returns one of these;
// failures never travel as exceptions across module boundaries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tw {

// What kind of failure an Err is, for callers and screens that act on it; the message alone
// is what the user sees. Screens decide on the kind, never on the message's words.
enum class ErrKind : std::uint8_t {
  Other,                  // no more specific kind is known
  Validation,             // an argument or input was refused before anything ran
  NotFound,               // the folder, repository, file or entry named is not there
  Conflict,               // the operation stopped with unmerged entries to resolve
  NonFastForward,         // the other side has commits this one lacks (a rejected push)
  Authentication,         // the remote refused the credentials, or none could be given
  Offline,                // the remote could not be reached (host unknown, connection refused or timed out)
  WouldOverwrite,         // Git refused because local changes or untracked files would be overwritten
  Locked,                 // another process holds a lock file (index.lock, a ref's .lock)
  Timeout,                // a child process reached its time limit and was stopped
  RepositoryUnavailable,  // the repository or its folder is gone, or is no Git repository
  Git,                    // Git ran and exited with a failure no other kind describes
  Io,                     // reading or writing a file of our own failed
  ConflictMarkers,        // a conflicted file still holds conflict markers and the user has not confirmed staging it
  OperationInProgress,    // a merge, rebase, cherry-pick or revert in progress refuses another (Err::pending_operation
                          // names it)
  BranchNotMerged,        // Git kept a branch whose commits no other branch holds
  Diverged,               // a pull that cannot fast-forward: both sides have commits of their own
  StashIndexConflict,     // a stash's staged part does not apply to the current index: Git applied nothing (applying
                          // it without restoring the staged part may still work)
};

// The kind as the interface reads it: a stable lower-case name.
constexpr std::string_view kind_name(ErrKind kind) {
  switch (kind) {
    case ErrKind::Validation:
      return "validation";
    case ErrKind::NotFound:
      return "not-found";
    case ErrKind::Conflict:
      return "conflict";
    case ErrKind::NonFastForward:
      return "non-fast-forward";
    case ErrKind::Authentication:
      return "authentication";
    case ErrKind::Offline:
      return "offline";
    case ErrKind::WouldOverwrite:
      return "would-overwrite";
    case ErrKind::Locked:
      return "locked";
    case ErrKind::Timeout:
      return "timeout";
    case ErrKind::RepositoryUnavailable:
      return "repository-unavailable";
    case ErrKind::Git:
      return "git";
    case ErrKind::Io:
      return "io";
    case ErrKind::ConflictMarkers:
      return "conflict-markers";
    case ErrKind::OperationInProgress:
      return "operation-in-progress";
    case ErrKind::BranchNotMerged:
      return "branch-not-merged";
    case ErrKind::Diverged:
      return "diverged";
    case ErrKind::StashIndexConflict:
      return "stash-index-conflict";
    case ErrKind::Other:
      break;
  }
  return "other";
}

// The failure side of a Result: one complete message, with what produced it.
struct Err {
  ErrKind kind = ErrKind::Other;
  std::string message;
  int exit_code = -1;             // Git's exit code, when Git ran and failed
  std::string git_stderr;         // Git's standard error as a terminal shows it, when Git ran and failed
  bool from_git = false;          // Git ran and exited with a failure (the kind says which one)
  long http_status = 0;           // the provider's HTTP status, when a provider answered with a failure
  std::string pending_operation;  // with OperationInProgress: "merge", "rebase", "cherry-pick" or "revert"
  std::string detail;             // the text the message explains (Git's or a hook's), for "Ver detalles"

  explicit Err(std::string text) : message(std::move(text)) {}
  Err(ErrKind what, std::string text) : kind(what), message(std::move(text)) {}
  // A failed Git run: the message shown, Git's exit code and its standard error. The runner
  // gives the kind it recognised in them (ErrKind::Git when none).
  static Err git(std::string text, int code, std::string err, ErrKind what = ErrKind::Git) {
    Err e(what, std::move(text));
    e.exit_code = code;
    e.git_stderr = std::move(err);
    e.from_git = true;
    return e;
  }
  // A refusal because `operation` is in progress in the repository.
  static Err busy(std::string operation, std::string text) {
    Err e(ErrKind::OperationInProgress, std::move(text));
    e.pending_operation = std::move(operation);
    return e;
  }
  // A provider's answer with a failing HTTP status.
  static Err http(ErrKind what, long status, std::string text) {
    Err e(what, std::move(text));
    e.http_status = status;
    return e;
  }
  // The same failure under another kind (a caller that knows better, e.g. found unmerged entries).
  Err with_kind(ErrKind what) const {
    Err e = *this;
    e.kind = what;
    return e;
  }
  // The same failure told by `sentence`, with `told` (what Git or a hook wrote) as its detail.
  Err explained(std::string sentence, std::string told) const {
    Err e = *this;
    e.message = std::move(sentence);
    e.detail = std::move(told);
    return e;
  }
  // What Git or a hook wrote: the detail a sentence explains, else the message itself.
  const std::string& original_text() const { return detail.empty() ? message : detail; }
  // The same failure under another message (the kind and Git's output are kept).
  Err with_message(std::string text) const {
    Err e = *this;
    e.message = std::move(text);
    return e;
  }
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}    // NOLINT(google-explicit-constructor)
  Result(Err error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const std::string& error() const { return std::get<1>(v_).message; }
  // The whole failure, to pass on unchanged.
  const Err& err() const { return std::get<1>(v_); }
  ErrKind error_kind() const { return std::get<1>(v_).kind; }

 private:
  std::variant<T, Err> v_;
};

// Success without a value.
struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() { return Status(Unit{}); }

}  // namespace tw
