#include "shell/shell_gl.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace tw {
namespace {

// What the child below found, as its exit code.
enum Outcome { kFine = 0, kDisplayOpened, kGdkVariableChanged, kVendorVariableLeft, kEglDisplayFound, kDriverLoaded };

// In a child process without a display: opening the display fails, the variables are as
// before (so processes started later keep their OpenGL), and this process has no EGL display
// and no Mesa EGL driver loaded.
int open_without_compositing() {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("GDK_GL", "gles", 1);
  unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
  if (open_display(false)) return kDisplayOpened;
  const char* gdk = std::getenv("GDK_GL");
  if (gdk == nullptr || std::strcmp(gdk, "gles") != 0) return kGdkVariableChanged;
  if (std::getenv("__EGL_VENDOR_LIBRARY_FILENAMES") != nullptr) return kVendorVariableLeft;
  void* egl = dlopen("libEGL.so.1", RTLD_LAZY);
  if (egl != nullptr) {
    using GetDisplay = void* (*)(void*);
    auto get_display = reinterpret_cast<GetDisplay>(dlsym(egl, "eglGetDisplay"));
    if (get_display != nullptr && get_display(nullptr) != nullptr) return kEglDisplayFound;
  }
  if (dlopen("libEGL_mesa.so.0", RTLD_LAZY | RTLD_NOLOAD) != nullptr) return kDriverLoaded;
  return kFine;
}

TEST(ShellOpenGL, WithoutCompositingNoEglHereAndTheEnvironmentKept) {
  EXPECT_EXIT(std::_Exit(open_without_compositing()), testing::ExitedWithCode(kFine), "");
}

}  // namespace
}  // namespace tw
