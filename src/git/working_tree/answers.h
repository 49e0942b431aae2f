// How the working-tree operations report an undo that failed.
#pragma once

#include <string>
#include <string_view>

namespace tw::git {

// A failed step whose undo failed too: both in one message, so the user knows that the
// repository was left half changed.
inline std::string with_failed_restore(std::string error, std::string_view what, const std::string& cause) {
  if (!error.empty() && error.back() != '.') error += '.';
  return error + " No se pudo restaurar " + std::string(what) + ": " + cause;
}

}  // namespace tw::git
