// Whether the web views draw through the engine's OpenGL compositor.
#pragma once

#include <string_view>

namespace tw {

// TARNWICK_COMPOSITING="on" or "off" chooses; anything else (or unset) decides by the machine.
inline constexpr const char* kCompositingVariable = "TARNWICK_COMPOSITING";

// The choice for a value of TARNWICK_COMPOSITING (null when unset) on a machine with or
// without a GPU render node: without one, OpenGL is a software rasteriser (llvmpipe) on which
// the compositor costs tens of milliseconds of CPU per frame, more than drawing the page
// without it.
bool use_compositing(const char* variable, bool gpu_render_node);

// The choice for this process, made once.
bool compositing_enabled();

}  // namespace tw
