#include "shell/bridge.h"

#include <jsc/jsc.h>

#include <memory>
#include <string_view>

#include "app/dispatcher.h"
#include "background/memory_only.h"
#include "core/json_text.h"
#include "shell/asset_scheme.h"
#include "shell/bridge_message.h"
#include "shell/bridge_reply.h"
#include "shell/desktop_app.h"
#include "shell/facilities.h"
#include "shell/permissions.h"

namespace tw {
namespace {

// A call's number as the runtime writes it: letters, digits and dashes, the load's token
// first.
bool is_call_token(std::string_view token) {
  if (token.empty() || token.size() > 64) return false;
  for (char c : token)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

struct HandlerData {
  DesktopApp* app;
  std::string label;
  std::shared_ptr<RunRegistry> runs = std::make_shared<RunRegistry>();
};

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* handler = static_cast<HandlerData*>(data);
  DesktopApp& app = *handler->app;
  auto pending = std::make_shared<PendingCall>(reply, jsc_value_get_context(message));

  // Only the application's own pages, carrying this run's key, may call. The key lives only in
  // the runtime injected into the top frame (bridge_script.cpp), which never lets page code
  // see it: a message from any other frame lacks it.
  WebKitWebView* view = app.web_view(handler->label);
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  if (uri == nullptr || !is_asset_uri(uri)) {
    pending->answer(Err(ErrKind::Validation, "call rejected: the page is not part of the application"));
    return TRUE;
  }
  if (!jsc_value_is_string(message)) {
    pending->answer(Err(ErrKind::Validation, "invalid bridge message: expected a JSON text"));
    return TRUE;
  }
  char* raw = jsc_value_to_string(message);
  auto read = read_bridge_message(raw);
  g_free(raw);
  if (!read) {
    pending->answer(read.err());
    return TRUE;
  }
  Json call = std::move(read).value();
  if (call["key"].get<std::string>() != app.run_key()) {
    pending->answer(Err(ErrKind::Validation, "call rejected: invalid key"));
    return TRUE;
  }
  // The runtime asks for the runs of one of its calls (see bridge_reply.h).
  if (auto it = call.find("pull"); it != call.end()) {
    auto pull = std::make_unique<ScriptReply>(reply, jsc_value_get_context(message));
    auto found = it->is_string() ? handler->runs->calls.find(it->get<std::string>()) : handler->runs->calls.end();
    if (found == handler->runs->calls.end()) {
      pull->text(runs_reply_text({}, true));
      return TRUE;
    }
    auto waiting = found->second;
    waiting->take_pull(std::move(pull));
    return TRUE;
  }

  std::string name = call["cmd"].get<std::string>();
  Json args = call.contains("args") ? std::move(call["args"]) : Json::object();
  if (is_facility_call(name)) {
    if (!facility_allowed(name, handler->label, true)) {
      pending->answer(Err(ErrKind::Validation, not_allowed_text(name)));
      return TRUE;
    }
    run_facility(app, handler->label, name, args, [pending](Result<Json> r) { pending->answer(r); });
    return TRUE;
  }

  CommandRequest request;
  request.name = std::move(name);
  request.args = std::move(args);
  request.has_window = true;
  request.window_label = handler->label;
  // A call the page numbered may take its answer in runs: the items of a long list go to the
  // page while the command is still writing the rest (the runtime puts them back together).
  if (auto it = call.find("call");
      it != call.end() && it->is_string() && is_call_token(it->get_ref<const std::string&>())) {
    const std::string& number = it->get_ref<const std::string&>();
    handler->runs->note_load(number);
    pending->take_runs_for(view, number, handler->runs);
    request.respond_runs = [&app, pending](std::string_view field, std::string items) {
      if (app.on_main_thread()) {
        pending->send_run(field, std::move(items));
        return;
      }
      app.post_to_main([pending, field = std::string(field), items = std::move(items)]() mutable {
        pending->send_run(field, std::move(items));
      });
    };
  }
  // The text is written on the thread that finished the command (a value is freed there
  // after the hop is posted): the main thread only hands it over. A command answered at once,
  // here on the main thread, is handed over without the hop.
  request.respond_text = [&app, pending](Result<std::string> text) {
    if (app.on_main_thread()) {
      pending->reply_with(text);
      return;
    }
    auto shared = std::make_shared<Result<std::string>>(std::move(text));
    app.post_to_main([pending, shared] { pending->reply_with(*shared); });
  };
  // Whatever the dispatcher runs here, on the GTK main thread, runs no Git (memory_only.h):
  // the bodies that do run on workers and answer later.
  MemoryOnlyScope memory_only;
  if (!invoke_handler(app, request)) pending->answer(Err(ErrKind::NotFound, not_found_text(request.name)));
  return TRUE;
}

}  // namespace

void install_bridge(DesktopApp& app, WebKitUserContentManager* manager, const std::string& label) {
  const std::string source = bridge_script(app.run_key(), label);
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);

  auto* data = new HandlerData{&app, label};  // lives as long as the window's manager
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
  g_signal_connect_data(
      manager, signal.c_str(), G_CALLBACK(on_message), data,
      [](gpointer p, GClosure*) { delete static_cast<HandlerData*>(p); }, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandler, nullptr);
}

void dispatch_event(WebKitWebView* view, const std::string& event, const std::string& payload_json) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "event", g_variant_new_string(event.c_str()));
  g_variant_builder_add(&builder, "{sv}", "payload", g_variant_new_string(payload_json.c_str()));
  webkit_web_view_call_async_javascript_function(
      view, "if (window.__TARNWICK__) window.__TARNWICK__.__dispatch(event, payload);", -1,
      g_variant_builder_end(&builder), nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace tw
