// How deeply a JSON text from outside nests its arrays and objects, read before anything
// parses it. The JSON library builds, copies, compares and writes values by recursion, so a
// text nested tens of thousands of levels deep would exhaust the stack; every text that
// comes from another process, a page or a file passes this check first.
#pragma once

#include <cstddef>
#include <string_view>

namespace tw {

// Deeper than anything the application sends or stores (the workspace state and a rebase
// plan nest a handful of levels).
inline constexpr std::size_t kJsonDepthLimit = 128;

// The refusal of a text nested deeper than the limit.
inline constexpr std::string_view kJsonTooDeep =
    "Los datos recibidos tienen demasiados niveles anidados y no se pueden leer.";

// Whether no array or object of the text opens more than `limit` levels deep. One pass
// without recursion; brackets inside strings (escapes included) do not count. The text need
// not be valid JSON: the parser that follows refuses what is not.
bool json_depth_within(std::string_view text, std::size_t limit = kJsonDepthLimit);

}  // namespace tw
