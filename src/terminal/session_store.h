// Live terminal sessions by id, and the counter that numbers new ones.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/guarded.h"

namespace tw {

class TerminalSession;

struct TerminalSessions {
  std::map<std::string, std::shared_ptr<TerminalSession>> sessions;
  std::uint64_t counter = 0;
};

struct TerminalSessionStore : Guarded<TerminalSessions> {};

}  // namespace tw
