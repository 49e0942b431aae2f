#include "core/json.h"
#include "shell/bridge.h"

namespace tw {

// Injected into the top frame before any page script. Every built-in the runtime relies on is
// taken here, at that moment: page code may replace globals and prototypes later (JSON,
// Promise.prototype.then, Object.prototype.toJSON, ...), but nothing it puts there is ever
// called with the key, a call's number or a call's records. The messages are written by
// joining texts, so no object holding the key passes through JSON.stringify; the records have
// no prototype, so reading or writing one of their fields never reaches page code either.
//
// The runs of a long list in an answer arrive ahead of it: the shell tells the runtime that
// runs of a call wait (__runs, a notice without data), and the runtime asks for them with a
// keyed message (bridge_reply.h); page code cannot hand items to a call.
std::string bridge_script(const std::string& key, const std::string& label) {
  static const char* kTemplate = R"JS((() => {
  'use strict';
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tarnwick;
  if (!handler || window.__TARNWICK__) return;
  const apply = Reflect.apply;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const isArray = Array.isArray;
  const arrayFrom = Array.from;
  const ArrayType = Array;
  const PromiseType = Promise;
  const then = Promise.prototype.then;
  const hasOwn = Object.prototype.hasOwnProperty;
  const create = Object.create;
  const defineProperty = Object.defineProperty;
  const freeze = Object.freeze;
  const toText = String;
  const post = apply(Function.prototype.bind, handler.postMessage, [handler]);
  const keyText = __KEY_JSON__;
  // Calls are numbered apart from any earlier load of this window's page, so a run of an
  // answer meant for a page that was here before is never taken for one of ours.
  const load = Array.from(crypto.getRandomValues(new Uint32Array(2)), (n) => n.toString(36)).join('');
  let nextCall = 1;
  const calls = create(null);
  const own = (value, name) =>
    value !== null && typeof value === 'object' && apply(hasOwn, value, [name]) ? value[name] : undefined;
  const reason = (error) => (error && typeof own(error, 'message') === 'string' ? error.message : toText(error));
  // Every refusal reaches the page as {message, kind, fromGit}, with a provider's HTTP status, the
  // operation in progress that refused it and the text the message explains when there are: the
  // shell writes that object as the error's text; a refusal of the runtime's own is of kind
  // "other", not from Git.
  const failure = (message, kind, fromGit, httpStatus, pendingOperation, detail) => {
    const told = { message: toText(message), kind: typeof kind === 'string' ? kind : 'other', fromGit: fromGit === true };
    if (typeof httpStatus === 'number') told.httpStatus = httpStatus;
    if (typeof pendingOperation === 'string') told.pendingOperation = pendingOperation;
    if (typeof detail === 'string') told.detail = detail;
    return freeze(told);
  };
  const refusal = (error) => {
    const text = reason(error);
    let told = null;
    try { told = parse(text); } catch (_) { told = null; }
    const message = own(told, 'message');
    return typeof message === 'string'
      ? failure(message, own(told, 'kind'), own(told, 'fromGit'), own(told, 'httpStatus'), own(told, 'pendingOperation'), own(told, 'detail'))
      : failure(text);
  };

  const append = (record, items) => {
    const list = record.items;
    let count = list.length;
    for (let i = 0; i < items.length; i++) list[count++] = items[i];
    list.length = count;
  };
  const takeRun = (record, run) => {
    if (!isArray(run) || run.length < 2 || typeof run[0] !== 'string' || !isArray(run[1]) ||
        (record.field !== null && record.field !== run[0])) {
      record.broken = true;
      return;
    }
    record.field = run[0];
    append(record, run[1]);
  };
  const finish = (call, record) => {
    delete calls[call];
    let answer;
    try {
      answer = parse(record.answer);
    } catch (error) {
      record.reject(failure(reason(error)));
      return;
    }
    if (record.field !== null || record.broken) {
      const rest = own(answer, record.field);
      if (record.broken || !isArray(rest)) {
        record.reject(failure('invalid answer: the list ' + record.field + ' arrived damaged'));
        return;
      }
      append(record, rest);
      answer[record.field] = apply(arrayFrom, ArrayType, [record.items]);
    }
    record.resolve(answer);
  };
  const pull = (call, record) => {
    record.pulling = true;
    record.again = false;
    const pulled = (text) => {
      record.pulling = false;
      let reply = null;
      try { reply = parse(text); } catch (_) { reply = null; }
      const runs = own(reply, 'runs');
      if (!isArray(runs)) record.broken = true;
      else for (let i = 0; i < runs.length; i++) takeRun(record, runs[i]);
      if (isArray(runs) && (own(reply, 'end') !== true || record.again)) pull(call, record);
      else if (record.answered) finish(call, record);
    };
    const failed = () => {
      record.pulling = false;
      record.broken = true;
      if (record.answered) finish(call, record);
    };
    apply(then, post('{"key":' + keyText + ',"pull":"' + call + '"}'), [pulled, failed]);
  };
  const runsWaiting = (call) => {
    const record = typeof call === 'string' ? calls[call] : undefined;
    if (record === undefined || record.answered) return;
    if (record.pulling) record.again = true;
    else pull(call, record);
  };

  const send = (cmd, args) => new PromiseType((resolve, reject) => {
    const call = load + '-' + nextCall++;
    let argsText;
    try {
      argsText = stringify(args === undefined ? {} : args);
    } catch (error) {
      reject(failure('invalid bridge message: ' + reason(error)));
      return;
    }
    const text = '{"cmd":' + stringify(toText(cmd)) + (typeof argsText === 'string' ? ',"args":' + argsText : '') +
        ',"key":' + keyText + ',"call":"' + call + '"}';
    const record = create(null);
    record.field = null;
    record.items = create(null);
    record.items.length = 0;
    record.broken = false;
    record.pulling = false;
    record.again = false;
    record.answered = false;
    record.answer = null;
    record.resolve = resolve;
    record.reject = reject;
    calls[call] = record;
    // Answers arrive as JSON text: one parse here is far cheaper than the shell building
    // every value of a large answer in this page's context.
    const answered = (answer) => {
      record.answered = true;
      record.answer = answer;
      if (!record.pulling) finish(call, record);
    };
    const failed = (error) => {
      delete calls[call];
      reject(refusal(error));
    };
    apply(then, post(text), [answered, failed]);
  });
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
      try { payload = parse(payloadText); } catch (_) { return; }
      for (const handler of [...forEvent.values()]) {
        try { handler(payload); } catch (error) { console.error(error); }
      }
    },
    __runs: (call) => runsWaiting(call),
  };
  freeze(runtime);
  defineProperty(window, '__TARNWICK__', { value: runtime, writable: false, configurable: false, enumerable: false });
})();)JS";
  std::string script(kTemplate);
  auto replace = [&](const std::string& marker, const std::string& value) {
    auto at = script.find(marker);
    script.replace(at, marker.size(), value);
  };
  // The key goes into messages as a JSON string: the runtime holds that text, ready to join.
  replace("__KEY_JSON__", Json(Json(key).dump()).dump());
  replace("__LABEL__", Json(label).dump());
  return script;
}

}  // namespace tw
