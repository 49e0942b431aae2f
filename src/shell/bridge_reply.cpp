#include "shell/bridge_reply.h"

#include "core/json_text.h"
#include "shell/asset_scheme.h"
#include "shell/main_loop_release.h"

namespace tw {

ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

ScriptReply::~ScriptReply() {
  // The last holder of a call may be the worker that ran its command: the reply (answered by
  // WebKit itself when let go of unanswered) and its context go on the main loop's thread.
  release_in_main_loop([reply = reply_, context = context_] {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  });
}

void ScriptReply::text(std::string_view text) {
  // Read with its length, the text is taken in one pass (no search for its end, no wide copy
  // of plain ASCII).
  GBytes* bytes = g_bytes_new_static(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context_, bytes);
  g_bytes_unref(bytes);
  webkit_script_message_reply_return_value(reply_, value);
  g_object_unref(value);
}

void ScriptReply::error(const Err& failure) {
  webkit_script_message_reply_return_error_message(reply_, failure_text(failure).c_str());
}

std::string failure_text(const Err& failure) {
  std::string out;
  JsonWriter json(out);
  json.begin_object()
      .key("message")
      .string(failure.message)
      .key("kind")
      .string(kind_name(failure.kind))
      .key("fromGit")
      .boolean(failure.from_git);
  if (failure.http_status != 0) json.key("httpStatus").integer(failure.http_status);
  if (!failure.pending_operation.empty()) json.key("pendingOperation").string(failure.pending_operation);
  if (!failure.detail.empty()) json.key("detail").string(failure.detail);
  json.end_object();
  return out;
}

void RunRegistry::note_load(std::string_view call) {
  const std::string_view page_load = call.substr(0, call.find('-'));
  if (page_load == load) return;
  load.assign(page_load);
  calls.clear();
}

std::string runs_reply_text(const std::vector<std::pair<std::string, std::string>>& runs, bool end) {
  std::size_t size = 32;
  for (const auto& [field, items] : runs) size += field.size() + items.size() + 8;
  std::string out;
  out.reserve(size);
  JsonWriter json(out);
  json.begin_object().key("end").boolean(end).key("runs").begin_array();
  for (const auto& [field, items] : runs) json.begin_array().string(field).text(items).end_array();
  json.end_array().end_object();
  return out;
}

PendingCall::~PendingCall() {
  if (has_view_) g_weak_ref_clear(&view_);
}

void PendingCall::take_runs_for(WebKitWebView* view, std::string call, const std::shared_ptr<RunRegistry>& registry) {
  // Held weakly: the registry that keeps this call lives with the view's content manager.
  g_weak_ref_init(&view_, view);
  has_view_ = true;
  call_ = std::move(call);
  registry_ = registry;
}

void PendingCall::send_run(std::string_view field, std::string items) {
  auto registry = registry_.lock();
  if (!registry || deferred_) return;
  if (!page_pulling_) {
    // The first run: the page's runtime is told that runs of this call wait, and asks for
    // them. Only an application page is told.
    auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&view_));
    if (view == nullptr) return;
    const char* uri = webkit_web_view_get_uri(view);
    if (uri != nullptr && is_asset_uri(uri)) {
      page_pulling_ = true;
      registry->calls[call_] = shared_from_this();
      GVariantBuilder builder;
      g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&builder, "{sv}", "call", g_variant_new_string(call_.c_str()));
      webkit_web_view_call_async_javascript_function(view, "if (window.__TARNWICK__) window.__TARNWICK__.__runs(call);",
                                                     -1, g_variant_builder_end(&builder), nullptr, nullptr, nullptr,
                                                     nullptr, nullptr);
    }
    g_object_unref(view);
    if (!page_pulling_) return;
  }
  queued_.emplace_back(std::string(field), std::move(items));
  if (pull_) flush(false);
}

void PendingCall::take_pull(std::unique_ptr<ScriptReply> pull) {
  if (pull_) pull_->text(runs_reply_text({}, false));  // the page asks again: the older one is done
  pull_ = std::move(pull);
  if (!queued_.empty() || deferred_) flush(deferred_.has_value());
}

void PendingCall::reply_with(const Result<std::string>& text) {
  if (!page_pulling_) {
    deliver(text);
    return;
  }
  // The page takes every run before the answer: the last runs go with the end of them, then
  // the answer follows.
  deferred_ = text;
  if (pull_) flush(true);
}

void PendingCall::flush(bool end) {
  auto self = shared_from_this();
  auto pull = std::move(pull_);
  pull->text(runs_reply_text(queued_, end));
  queued_.clear();
  if (!end) return;
  deliver(*deferred_);
  if (auto registry = registry_.lock()) {
    auto it = registry->calls.find(call_);
    if (it != registry->calls.end() && it->second.get() == this) registry->calls.erase(it);
  }
}

void PendingCall::deliver(const Result<std::string>& text) {
  if (text)
    reply_.text(text.value());
  else
    reply_.error(text.err());
}

}  // namespace tw
