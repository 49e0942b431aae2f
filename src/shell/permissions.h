// Which window may call which of the shell's own facility operations. Application
// commands are not listed: every window may call them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tw {

struct FacilityGrant {
  std::string_view operation;  // "plugin:dialog|open"
  bool main;
  bool startup;
};

std::span<const FacilityGrant> facility_grants();

// True when a page of our own content in the window `label` may call `operation`.
// Unknown operations and windows with other labels match no grant.
bool facility_allowed(std::string_view operation, std::string_view label, bool own_content);

std::string not_allowed_text(std::string_view operation);

// The opener's scope: the interface's allow-list of external addresses (shell/link_allow_list.h).
bool opener_url_allowed(std::string_view url);

}  // namespace tw
