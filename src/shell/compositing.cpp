/*
 * Combines an environment setting with the machine's GPU render node into one yes-or-no choice;
 * the first call fixes it, so later changes to the variable have no effect.
 */
#include "shell/compositing.h"

#include <cstdlib>

#include "platform/gpu.h"

namespace tw {

bool use_compositing(const char* variable, bool gpu_render_node) {
  const std::string_view value = variable == nullptr ? std::string_view{} : std::string_view{variable};
  if (value == "on") return true;
  if (value == "off") return false;
  return gpu_render_node;
}

bool compositing_enabled() {
  static const bool enabled = use_compositing(std::getenv(kCompositingVariable), platform::has_gpu_render_node());
  return enabled;
}

}  // namespace tw
