#include "git/runner_failure.h"

#include <array>
#include <string>

namespace tw::git {
namespace {

struct Sign {
  ErrKind kind;
  std::string_view words;  // lower case, searched anywhere in the lower-cased standard error
  std::string_view then;   // when given, also searched, after `words` on the same line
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
    // What was named is not in the repository: a commit, a revision, a tag, a remote, or the
    // first commit a stash needs.
    Sign{ErrKind::NotFound, "fatal: bad object "},
    Sign{ErrKind::NotFound, "fatal: could not parse object '"},
    Sign{ErrKind::NotFound, "unknown revision or path not in the working tree"},
    Sign{ErrKind::NotFound, "needed a single revision"},
    Sign{ErrKind::NotFound, "error: tag '", "' not found"},
    Sign{ErrKind::NotFound, "no such remote"},
    Sign{ErrKind::NotFound, "you do not have the initial commit yet"},
    // Git refused what it was given before it did anything: a name longer than the file system
    // takes, a remote address whose transport or host it will not use.
    Sign{ErrKind::Validation, "file name too long"},
    Sign{ErrKind::Validation, "transport '", "' not allowed"},
    Sign{ErrKind::Validation, "strange hostname '", "' blocked"},
    Sign{ErrKind::Validation, "strange pathname '", "' blocked"},
};

bool shows(std::string_view text, const Sign& sign) {
  for (std::size_t at = text.find(sign.words); at != std::string_view::npos; at = text.find(sign.words, at + 1)) {
    if (sign.then.empty()) return true;
    const std::size_t line_end = text.find('\n', at);
    const std::string_view rest =
        text.substr(at + sign.words.size(),
                    line_end == std::string_view::npos ? std::string_view::npos : line_end - at - sign.words.size());
    if (rest.find(sign.then) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

ErrKind classify_git_failure(int exit_code, std::string_view standard_error) {
  if (exit_code == 0) return ErrKind::Other;
  std::string text(standard_error);
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const Sign& sign : kSigns)
    if (shows(text, sign)) return sign.kind;
  return ErrKind::Git;
}

}  // namespace tw::git
