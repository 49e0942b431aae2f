#include "shell/bridge_message.h"

#include <string>

#include "core/json_depth.h"
#include "core/strict_json.h"

namespace tw {

Result<Json> read_bridge_message(std::string_view raw) {
  // A message nested past the limit would overflow the stack, and take every window with it:
  // it is refused as such, unparsed.
  auto parsed = parse_outside_json(raw);
  if (!parsed && parsed.error() == kJsonTooDeep) return parsed.err();
  const Err shape(ErrKind::Validation, "invalid bridge message: expected {cmd, args, key}");
  if (!parsed) return shape;
  Json call = std::move(parsed).value();
  if (!call.is_object() || !call.contains("key") || !call["key"].is_string() ||
      (!call.contains("pull") && !(call.contains("cmd") && call["cmd"].is_string())))
    return shape;
  return call;
}

}  // namespace tw
