#include "shell/bridge_message.h"

#include <string>

#include "core/json_depth.h"

namespace tw {

Result<Json> read_bridge_message(std::string_view raw) {
  // The JSON library copies and writes values by recursion: a message nested past the limit
  // would overflow the stack, and take every window with it.
  if (!json_depth_within(raw)) return Err(ErrKind::Validation, std::string(kJsonTooDeep));
  Json call = Json::parse(raw, nullptr, false);
  if (call.is_discarded() || !call.is_object() || !call.contains("key") || !call["key"].is_string() ||
      (!call.contains("pull") && !(call.contains("cmd") && call["cmd"].is_string())))
    return Err(ErrKind::Validation, "invalid bridge message: expected {cmd, args, key}");
  return call;
}

}  // namespace tw
