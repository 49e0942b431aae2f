// Bringing a window forward at another start's request.
#pragma once

#include <gtk/gtk.h>

namespace tw {

// Shows, raises and focuses the window. On X11 the request carries the X server's time now,
// so a window manager that prevents focus stealing takes it for the fresh request it is.
void present_window(GtkWindow* window);

}  // namespace tw
