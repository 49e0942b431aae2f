// Helpers for the decoders handed to send_github_request: a JSON array read element by
// element (any bad element makes the whole answer unreadable), and a list of texts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace tw::github {

// `read` is const Json& -> std::optional<T>; none when `body` is no array or an element fails.
template <class T, class Read>
std::optional<std::vector<T>> decode_array(const Json& body, Read&& read) {
  if (!body.is_array()) return std::nullopt;
  std::vector<T> out;
  out.reserve(body.size());
  for (const Json& element : body) {
    auto record = read(element);
    if (!record) return std::nullopt;
    out.push_back(std::move(*record));
  }
  return out;
}

// An array of texts, none for any other shape (a null element included).
inline std::optional<std::vector<std::string>> decode_texts(const Json& body) {
  return decode_array<std::string>(body, [](const Json& element) -> std::optional<std::string> {
    if (!element.is_string()) return std::nullopt;
    return element.get<std::string>();
  });
}

}  // namespace tw::github
