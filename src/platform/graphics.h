// What the machine offers for drawing the windows.
#pragma once

namespace tw::platform {

// True when a GPU render node (/dev/dri/renderD*) can be opened. Without one, OpenGL is a
// software rasteriser (llvmpipe), on which the web engine's compositor costs tens of
// milliseconds of CPU per frame.
bool has_gpu_render_node();

}  // namespace tw::platform
