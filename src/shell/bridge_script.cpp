#include "core/json.h"
#include "shell/bridge.h"

namespace tw {

// Injected into the top frame before any page script. The handler reference and the run
// key are captured here, so page code cannot swap or read them from the global object.
std::string bridge_script(const std::string& key, const std::string& label) {
  static const char* kTemplate = R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tarnwick;
  if (!handler || window.__TARNWICK__) return;
  const key = __KEY__;
  const post = handler.postMessage.bind(handler);
  const send = (cmd, args) => {
    let text;
    try {
      text = JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args, key });
    } catch (error) {
      return Promise.reject('invalid bridge message: ' + (error && error.message ? error.message : String(error)));
    }
    // Answers arrive as JSON text: one parse here is far cheaper than the shell building
    // every value of a large answer in this page's context.
    return post(text).then(
      (answer) => JSON.parse(answer),
      (error) => { throw error && typeof error.message === 'string' ? error.message : String(error); });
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
