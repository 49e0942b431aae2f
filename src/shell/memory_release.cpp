#include "shell/memory_release.h"

#include <glib.h>
#include <malloc.h>

#include "shell/embedded_assets.h"

namespace tw {

void release_free_memory_after(unsigned delay_seconds) {
  g_timeout_add_seconds(
      delay_seconds,
      [](gpointer) -> gboolean {
        malloc_trim(0);
        release_asset_pages();
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

}  // namespace tw
