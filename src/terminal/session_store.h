// Live terminal sessions by id, and the counter that numbers new ones.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/guarded.h"

namespace tw {

namespace terminal {
class TerminalSession;
}  // namespace terminal

struct TerminalSessions {
  std::map<std::string, std::shared_ptr<terminal::TerminalSession>> sessions;
  // The number of the next session; never reused within a run.
  std::uint64_t counter = 0;
};

struct TerminalSessionStore : Guarded<TerminalSessions> {};

}  // namespace tw
