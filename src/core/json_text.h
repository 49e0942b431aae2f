// Answers as JSON text. The same bytes as nlohmann's compact dump with invalid UTF-8
// replaced by U+FFFD and non-ASCII text left as it is, written faster: strings made only
// of printable ASCII (most names, hashes, paths and status letters) are copied as they
// stand, and only the others go through the library's escaping.
#pragma once

#include <string>

#include "core/json.h"

namespace tw {

void append_json_text(const Json& value, std::string& out);
std::string json_text(const Json& value);

}  // namespace tw
