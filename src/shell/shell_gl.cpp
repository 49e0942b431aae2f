#include "shell/shell_gl.h"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include "shell/scoped_variable.h"

namespace tw {
namespace {

// GLVND's libEGL reads the list of its drivers ("vendors") once, on the first call that
// needs them, from __EGL_VENDOR_LIBRARY_FILENAMES when set. Asking for the client extensions
// of no display is such a call; with an empty list every later display is EGL_NO_DISPLAY,
// which the engine takes as "no EGL here".
void load_no_egl_vendor() {
  void* egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (egl == nullptr) return;
  using QueryString = const char* (*)(void*, int);
  constexpr int kEglExtensions = 0x3055;
  if (auto query = reinterpret_cast<QueryString>(dlsym(egl, "eglQueryString"))) {
    ScopedVariable vendors("__EGL_VENDOR_LIBRARY_FILENAMES", "/dev/null");
    query(nullptr, kEglExtensions);
  }
  // The handle stays open: the engine uses the same library.
}

}  // namespace

bool open_display(bool compositing) {
  if (compositing) return gtk_init_check(nullptr, nullptr);
  load_no_egl_vendor();
  ScopedVariable no_gdk_gl("GDK_GL", "disable");
  return gtk_init_check(nullptr, nullptr);
}

}  // namespace tw
