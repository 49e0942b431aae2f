// Decoding of a command's JSON arguments against its declared list.
#pragma once

#include "command/command.h"

namespace tw {

// Decodes request arguments against a command's declared list; the first failure wins.
// Exposed for tests and benchmarks.
Result<Args> decode_arguments(const CommandDef& def, const Json& args);

}  // namespace tw
