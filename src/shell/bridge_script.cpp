#include <cstring>

#include "core/json.h"
#include "core/json_text.h"
#include "shell/bridge.h"

namespace tw {

std::string answer_run_script(std::string_view call, std::string_view field, std::string_view items) {
  static constexpr std::string_view kProto = "__proto__";
  const bool names_proto = ::memmem(items.data(), items.size(), kProto.data(), kProto.size()) != nullptr;
  std::string script;
  script.reserve(items.size() + call.size() + field.size() + 40);
  script += "__TARNWICK_RUN__(";
  JsonWriter out(script);
  out.begin_array().string(call).string(field);
  if (names_proto)
    out.string(items).integer(1);
  else
    out.text(items);
  out.end_array();
  script += ");";
  return script;
}

// Injected into the top frame before any page script. The handler reference and the run
// key are captured here, so page code cannot swap or read them from the global object.
std::string bridge_script(const std::string& key, const std::string& label) {
  static const char* kTemplate = R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tarnwick;
  if (!handler || window.__TARNWICK__) return;
  const key = __KEY__;
  const post = handler.postMessage.bind(handler);
  // Calls are numbered apart from any earlier load of this window's page, so a run of an
  // answer meant for a page that was here before is never taken for one of ours.
  const load = Array.from(crypto.getRandomValues(new Uint32Array(2)), (n) => n.toString(36)).join('');
  let nextCall = 1;
  // Runs of a long list in an answer arrive ahead of it (answer_run_script), read by the
  // engine straight into values while the shell is still writing the rest.
  const runs = new Map();
  const takeRun = (run) => {
    if (!Array.isArray(run) || run.length < 3) return;
    const taken = runs.get(run[0]);
    if (!taken) return;
    let items = run[2];
    if (run[3] === 1) {
      try { items = JSON.parse(items); } catch (_) { items = null; }
    }
    if (!Array.isArray(items) || (taken.field !== null && taken.field !== run[1])) {
      taken.broken = true;
      return;
    }
    taken.field = run[1];
    for (const item of items) taken.items.push(item);
  };
  Object.defineProperty(window, '__TARNWICK_RUN__', { value: takeRun, writable: false, configurable: false, enumerable: false });
  const withRuns = (taken, answer) => {
    if (taken.field === null) return answer;
    const rest = answer && answer[taken.field];
    if (taken.broken || !Array.isArray(rest)) throw 'invalid answer: the list ' + taken.field + ' arrived damaged';
    for (const item of rest) taken.items.push(item);
    answer[taken.field] = taken.items;
    return answer;
  };
  const send = (cmd, args) => {
    const call = load + '-' + (nextCall++).toString(36);
    let text;
    try {
      text = JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args, key, call });
    } catch (error) {
      return Promise.reject('invalid bridge message: ' + (error && error.message ? error.message : String(error)));
    }
    const taken = { field: null, items: [], broken: false };
    runs.set(call, taken);
    // Answers arrive as JSON text: one parse here is far cheaper than the shell building
    // every value of a large answer in this page's context.
    return post(text).then(
      (answer) => {
        runs.delete(call);
        return withRuns(taken, JSON.parse(answer));
      },
      (error) => {
        runs.delete(call);
        throw error && typeof error.message === 'string' ? error.message : String(error);
      });
  };
  const listeners = new Map();
  let nextId = 1;
  const runtime = {
    windowLabel: __LABEL__,
    invoke: (cmd, args) => send(cmd, args),
    listen: (event, handler) => send('plugin:event|listen', { event }).then(() => {
      const id = nextId++;
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(id, handler);
      return id;
    }),
    unlisten: (event, id) => send('plugin:event|unlisten', { event, id }).then(() => {
      const forEvent = listeners.get(event);
      if (forEvent) forEvent.delete(id);
      return null;
    }),
    __dispatch: (event, payloadText) => {
      const forEvent = listeners.get(event);
      if (!forEvent) return;
      let payload = null;
      try { payload = JSON.parse(payloadText); } catch (_) { return; }
      for (const handler of [...forEvent.values()]) {
        try { handler(payload); } catch (error) { console.error(error); }
      }
    },
  };
  Object.freeze(runtime);
  Object.defineProperty(window, '__TARNWICK__', { value: runtime, writable: false, configurable: false, enumerable: false });
})();)JS";
  std::string script(kTemplate);
  auto replace = [&](const std::string& marker, const std::string& value) {
    auto at = script.find(marker);
    script.replace(at, marker.size(), value);
  };
  replace("__KEY__", Json(key).dump());
  replace("__LABEL__", Json(label).dump());
  return script;
}

}  // namespace tw
