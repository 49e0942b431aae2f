// The one place a failed Git run of a known kind becomes the sentence the user reads. The
// runner classifies the run (runner_failure.h) and, for a kind that has a sentence here,
// answers with it and keeps Git's own text as the failure's detail ("Ver detalles"); Git's
// words name the files or the repository the sentence names. Screens decide on the kind and
// show the sentence; they never read Git's words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tw::git {

// The sentence for a failed run of `kind` whose text (standard error, else standard output,
// trimmed) is `told`; none for a kind whose refusal is told elsewhere (a lock file, a time
// limit) or that has nothing more specific to say than Git (ErrKind::Git).
std::optional<std::string> failure_sentence(ErrKind kind, std::string_view told);

// The failed run `failure` as its caller found it to be, of `kind`, from the repository rather
// than from Git's words (unmerged entries Git left, a commit the repository does not hold): told
// by that kind's sentence, with what Git wrote as the detail.
Err explained_as(const Err& failure, ErrKind kind);

}  // namespace tw::git
