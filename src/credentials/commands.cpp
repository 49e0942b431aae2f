// The credential and sign-in commands: their rows of the command table and the bodies they name.
#include "command/command.h"
#include "oauth_broker/broker_client.h"

namespace tw::credentials {
namespace {

using enum Mode;

// Whether sign-in through the broker is possible at all: reads the environment only.
Result<Json> cmd_oauth_broker_configured(const CommandContext&) {
  return Json(oauth_broker::oauth_broker_configured());
}

constexpr CommandDef kRows[] = {
    {"oauth_broker_configured", Sync, {}, {}, &cmd_oauth_broker_configured, Writes::Nothing, Runs::InPlace},
};

}  // namespace

std::span<const CommandDef> command_rows() { return kRows; }

}  // namespace tw::credentials
