// Keeps OpenGL out of the window process when the pages are drawn without the compositor.
#pragma once

namespace tw {

// Without the compositor the web processes draw the pages into shared memory and this
// process only copies them to the screen: it needs no OpenGL. Yet GDK probes GLX when it
// opens the display and the engine opens an EGL display for its own checks, and on a
// machine without a GPU either loads Mesa's software driver and LLVM (about 25 MB).
// Opens the display (gtk_init_check); with `compositing` off, GDK's OpenGL is switched off
// while the display opens and EGL is set up in this process with no driver to load. The
// environment is left as it was, so the web processes started later keep their own OpenGL.
bool open_display(bool compositing);

}  // namespace tw
