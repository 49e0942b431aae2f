#include "git/runner_failure.h"

#include <array>
#include <string>

namespace tw::git {
namespace {

struct Sign {
  ErrKind kind;
  std::string_view words;  // lower case, searched anywhere in the lower-cased standard error
};

// In order: the first sign found decides. A lock or a missing repository explains every
// later refusal; a remote that cannot be reached or refuses the sign-in is named before what
// it would have answered.
constexpr std::array kSigns = {
    Sign{ErrKind::Locked, ".lock': file exists"},
    Sign{ErrKind::Locked, "index.lock"},
    Sign{ErrKind::Locked, "could not lock config file"},
    Sign{ErrKind::RepositoryUnavailable, "not a git repository"},
    Sign{ErrKind::RepositoryUnavailable, "cannot change to '"},
    Sign{ErrKind::Authentication, "authentication failed"},
    Sign{ErrKind::Authentication, "could not read username"},
    Sign{ErrKind::Authentication, "could not read password"},
    Sign{ErrKind::Authentication, "terminal prompts disabled"},
    Sign{ErrKind::Authentication, "invalid username or password"},
    Sign{ErrKind::Authentication, "permission denied (publickey"},
    Sign{ErrKind::Authentication, "no supported authentication methods"},
    Sign{ErrKind::Offline, "could not resolve host"},
    Sign{ErrKind::Offline, "name or service not known"},
    Sign{ErrKind::Offline, "temporary failure in name resolution"},
    Sign{ErrKind::Offline, "failed to connect to"},
    Sign{ErrKind::Offline, "couldn't connect to server"},
    Sign{ErrKind::Offline, "could not connect to"},
    Sign{ErrKind::Offline, "connection refused"},
    Sign{ErrKind::Offline, "connection timed out"},
    Sign{ErrKind::Offline, "connection reset"},
    Sign{ErrKind::Offline, "operation timed out"},
    Sign{ErrKind::Offline, "network is unreachable"},
    Sign{ErrKind::RepositoryUnavailable, "does not appear to be a git repository"},
    Sign{ErrKind::RepositoryUnavailable, "fatal: repository '"},
    Sign{ErrKind::NonFastForward, "(non-fast-forward)"},
    Sign{ErrKind::NonFastForward, "(fetch first)"},
    Sign{ErrKind::NonFastForward, "(stale info)"},
    Sign{ErrKind::NonFastForward, "tip of your current branch is behind"},
    Sign{ErrKind::Diverged, "not possible to fast-forward"},
    Sign{ErrKind::BranchNotMerged, "is not fully merged"},
    Sign{ErrKind::WouldOverwrite, "would be overwritten by"},
    Sign{ErrKind::WouldOverwrite, "would be removed by"},
    Sign{ErrKind::WouldOverwrite, "would lose untracked files"},
    // A stash's untracked files over files of the same names: "x already exists, no checkout".
    Sign{ErrKind::WouldOverwrite, "already exists, no checkout"},
    Sign{ErrKind::WouldOverwrite, "you have unstaged changes"},
    Sign{ErrKind::WouldOverwrite, "your index contains uncommitted changes"},
};

}  // namespace

ErrKind classify_git_failure(int exit_code, std::string_view standard_error) {
  if (exit_code == 0) return ErrKind::Other;
  std::string text(standard_error);
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const Sign& sign : kSigns)
    if (text.find(sign.words) != std::string::npos) return sign.kind;
  return ErrKind::Git;
}

}  // namespace tw::git
