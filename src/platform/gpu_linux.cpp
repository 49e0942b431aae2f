/*
 * Tries each renderD* entry of /dev/dri for read and write access; a missing folder leaves the
 * loop empty and answers false.
 */
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/gpu.h"

namespace tw::platform {

bool has_gpu_render_node() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 && ::access(entry.path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

}  // namespace tw::platform
