// What the machine offers for drawing with a GPU.
#pragma once

namespace tw::platform {

// True when a GPU render node (/dev/dri/renderD*) can be opened for reading and writing.
bool has_gpu_render_node();

}  // namespace tw::platform
