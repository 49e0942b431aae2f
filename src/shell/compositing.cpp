#include "shell/compositing.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tw {

bool use_compositing(const char* variable, bool gpu_render_node) {
  const std::string_view value = variable == nullptr ? std::string_view{} : std::string_view{variable};
  if (value == "on") return true;
  if (value == "off") return false;
  return gpu_render_node;
}

bool has_gpu_render_node() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 && ::access(entry.path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

bool compositing_enabled() {
  static const bool enabled = use_compositing(std::getenv(kCompositingVariable), has_gpu_render_node());
  return enabled;
}

}  // namespace tw
