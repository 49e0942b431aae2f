// Kept apart: the X11 headers define names (Status, None) that clash with the backend's.
#include "shell/present_window.h"

#include <gdk/gdkx.h>

namespace tw {

void present_window(GtkWindow* window) {
  guint32 now = GDK_CURRENT_TIME;
  if (GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window)); shown != nullptr && GDK_IS_X11_WINDOW(shown))
    now = gdk_x11_get_server_time(shown);
  gtk_window_present_with_time(window, now);
}

}  // namespace tw
