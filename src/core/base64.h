// Standard Base64 (RFC 4648 alphabet, "=" padding).
#pragma once

#include <string>
#include <string_view>

namespace tw {

std::string base64_encode(std::string_view bytes);

}  // namespace tw
