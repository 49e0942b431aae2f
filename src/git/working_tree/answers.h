// How the working-tree commands turn results into answers.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace tw::git {

inline Result<Json> null_answer(const Status& status) {
  if (!status) return status.err();
  return Json(nullptr);
}

inline Result<Json> text_answer(Result<std::string> text) {
  if (!text) return text.err();
  return Json(std::move(text).value());
}

}  // namespace tw::git

namespace tw::git {

// A failed step whose undo failed too: both in one message, so the user knows that the
// repository was left half changed.
inline std::string with_failed_restore(std::string error, std::string_view what, const std::string& cause) {
  if (!error.empty() && error.back() != '.') error += '.';
  return error + " No se pudo restaurar " + std::string(what) + ": " + cause;
}

}  // namespace tw::git
