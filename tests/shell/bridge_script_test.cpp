// The page-side runtime in the engine the pages run in, with a stand-in for the shell's
// message handler: what page code sees of the messages, and how runs and answers come
// together whatever their order.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

#include "shell/bridge.h"

namespace tw {
namespace {

// The handler keeps every message and its settle functions in `sent`; `page` holds what the
// page code of a case leaves for the test.
constexpr const char* kStage = R"JS(
  var window = globalThis;
  var crypto = { getRandomValues: (a) => { for (let i = 0; i < a.length; i++) a[i] = 7 + i; return a; } };
  var sent = [];
  var webkit = { messageHandlers: { tarnwick: { postMessage: (text) =>
      new Promise((resolve, reject) => sent.push({ text, resolve, reject })) } } };
  var page = { seen: [], answer: null, error: null };
)JS";

std::string run(const std::string& steps) {
  JSCContext* context = jsc_context_new();
  const std::string script = std::string(kStage) + bridge_script("s3cr3t-key", "main");
  g_object_unref(jsc_context_evaluate(context, script.c_str(), static_cast<gssize>(script.size())));
  // Each step is one evaluation: the promise jobs it queued have run before the next.
  std::string out;
  std::size_t from = 0;
  while (from <= steps.size()) {
    std::size_t to = steps.find("\n---\n", from);
    if (to == std::string::npos) to = steps.size();
    const std::string step = steps.substr(from, to - from);
    JSCValue* value = jsc_context_evaluate(context, step.c_str(), static_cast<gssize>(step.size()));
    if (JSCException* error = jsc_context_get_exception(context)) {
      out = std::string("exception: ") + jsc_exception_get_message(error);
      jsc_context_clear_exception(context);
    } else if (jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      out = text;
      g_free(text);
    }
    g_object_unref(value);
    from = to + 5;
  }
  g_object_unref(context);
  return out;
}

// Page code that replaced the built-ins the runtime uses before the call sees no key; the
// message still carries it.
TEST(BridgeScript, PageCodeWrappingBuiltInsSeesNoKey) {
  const std::string out = run(R"JS(
    const stringify = JSON.stringify;
    JSON.stringify = function (v, ...r) { page.seen.push(stringify(v)); return stringify.call(this, v, ...r); };
    Object.defineProperty(Object.prototype, 'toJSON', { configurable: true, get() { page.seen.push(Object.keys(this).join()); } });
    Promise.prototype.then = ((then) => function (a, b) { page.seen.push(String(a) + String(b)); return then.call(this, a, b); })(Promise.prototype.then);
    __TARNWICK__.invoke('list_history', { repoPath: '/r' });
    delete Object.prototype.toJSON;
    JSON.stringify = stringify;
---
    const message = JSON.parse(sent[0].text);
    [typeof window.__TARNWICK_RUN__, page.seen.some((s) => s.includes('s3cr3t') || s.includes('key')),
     message.key, message.cmd, JSON.stringify(message.args)].join(' ')
  )JS");
  EXPECT_EQ(out, R"(undefined false s3cr3t-key list_history {"repoPath":"/r"})");
}

// The shell notices runs, the runtime asks for them with its key; runs and the rest of the
// list make the answer, whether the answer or the last runs arrive first. A notice that page
// code sends itself only makes the runtime ask once more.
TEST(BridgeScript, RunsAndTheAnswerComeTogetherInEitherOrder) {
  for (const bool answer_first : {false, true}) {
    const std::string out = run(std::string(R"JS(
    __TARNWICK__.invoke('inspect_repository', { path: '/r' }).then((a) => { page.answer = a; }, (e) => { page.error = e; });
    __TARNWICK__.__runs('not-a-call');
---
    const call = JSON.parse(sent[0].text).call;
    __TARNWICK__.__runs(call);
---
    const pull = JSON.parse(sent[1].text);
    if (pull.key !== 's3cr3t-key' || pull.pull !== JSON.parse(sent[0].text).call) throw new Error('bad pull ' + sent[1].text);
    sent[1].resolve('{"end":false,"runs":[["files",[{"path":"a"},{"path":"b"}]]]}');
---
    sent[2].resolve('{"end":false,"runs":[["files",[{"path":"__proto__"}]]]}');
---
)JS") +
                                (answer_first ? R"JS(
    sent[0].resolve('{"branch":"main","files":[{"path":"d"}]}');
    sent[3].resolve('{"end":true,"runs":[["files",[{"path":"c"}]]]}');
)JS"
                                              : R"JS(
    sent[3].resolve('{"end":true,"runs":[["files",[{"path":"c"}]]]}');
---
    sent[0].resolve('{"branch":"main","files":[{"path":"d"}]}');
)JS") + R"JS(
---
    [sent.length, JSON.stringify(page.answer), page.error].join(' ')
  )JS");
    EXPECT_EQ(
        out,
        R"(4 {"branch":"main","files":[{"path":"a"},{"path":"b"},{"path":"__proto__"},{"path":"c"},{"path":"d"}]} )")
        << (answer_first ? "answer first" : "runs first");
  }
  // Without runs, the answer and a refusal go straight to the caller; the refusal as
  // {message, kind, fromGit}, read from the shell's error text (a bare text is of kind
  // "other", not from Git), with a provider's status, the operation in progress and the text the
  // message explains when told.
  const std::string out = run(R"JS(
    __TARNWICK__.invoke('a').then((a) => { page.answer = a; });
    __TARNWICK__.invoke('b').then(null, (e) => { page.error = e; });
    __TARNWICK__.invoke('c').then(null, (e) => { page.bare = e; });
    __TARNWICK__.invoke('d').then(null, (e) => { page.git = e; });
    __TARNWICK__.invoke('e').then(null, (e) => { page.told = e; });
---
    sent[0].resolve('{"files":[1]}');
    sent[1].reject(new Error('{"message":"Command b not found","kind":"not-found","fromGit":false}'));
    sent[2].reject(new Error('gone'));
    sent[3].reject(new Error('{"message":"fatal: Authentication failed","kind":"authentication","fromGit":true}'));
    sent[4].reject(new Error('{"message":"x","kind":"authentication","fromGit":false,"httpStatus":403,"pendingOperation":"rebase","detail":"hook: no"}'));
---
    [page.answer, page.error, page.bare, page.git, page.told].map((v) => JSON.stringify(v)).join(' ')
  )JS");
  EXPECT_EQ(
      out,
      R"({"files":[1]} {"message":"Command b not found","kind":"not-found","fromGit":false} )"
      R"({"message":"gone","kind":"other","fromGit":false} )"
      R"({"message":"fatal: Authentication failed","kind":"authentication","fromGit":true} )"
      R"({"message":"x","kind":"authentication","fromGit":false,"httpStatus":403,"pendingOperation":"rebase","detail":"hook: no"})");
}

}  // namespace
}  // namespace tw
