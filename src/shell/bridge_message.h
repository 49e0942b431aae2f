// The page's message as the command bridge reads it: one JSON object that carries the run's
// key and either names a command ("cmd", a text, with its "args") or asks for the runs of an
// earlier call ("pull"). Checked before anything else looks at it.
#pragma once

#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace tw {

// The message, or a validation failure: a text nested deeper than kJsonDepthLimit
// (core/json_depth.h) is refused before it is parsed, and anything that is not such an
// object after it.
Result<Json> read_bridge_message(std::string_view raw);

}  // namespace tw
