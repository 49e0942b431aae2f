#include "shell/main_loop_release.h"

#include <glib.h>

namespace tw {
namespace {

gboolean run_release(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void forget_release(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void release_in_main_loop(std::function<void()> release) {
  GMainContext* main_context = g_main_context_default();
  if (g_main_context_is_owner(main_context)) {
    release();
    return;
  }
  // An idle source of the default context, not g_main_context_invoke: that one runs the work
  // on the calling thread whenever it can take the context, as it can once the loop has ended.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_release, new std::function<void()>(std::move(release)), forget_release);
  g_source_attach(source, main_context);
  g_source_unref(source);
}

}  // namespace tw
