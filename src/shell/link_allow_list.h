// The addresses the shell's opener hands to the system browser: the same allow-list the
// interface applies before it asks (ui/src/shared/links/allowList.ts), so a page that skips
// its own check still cannot send the user anywhere else.
#pragma once

#include <string_view>

namespace tw {

bool is_allowed_external_url(std::string_view text);

}  // namespace tw
