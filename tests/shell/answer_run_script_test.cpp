#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

#include "shell/bridge.h"

namespace tw {
namespace {

// Runs a run's script in a JavaScript context of the engine the pages run in, with a receiver
// that reads its argument as the page's runtime does, and returns what it received written
// back as JSON by the engine (own fields only: a key that set a prototype shows as missing).
std::string received_as_json(const std::string& script) {
  JSCContext* context = jsc_context_new();
  const char* receiver =
      "var received = null;"
      "function __TARNWICK_RUN__(run) {"
      "  received = JSON.stringify([run[0], run[1], run[3] === 1 ? JSON.parse(run[2]) : run[2]]);"
      "}";
  g_object_unref(jsc_context_evaluate(context, receiver, -1));
  g_object_unref(jsc_context_evaluate(context, script.c_str(), static_cast<gssize>(script.size())));
  JSCValue* received = jsc_context_get_value(context, "received");
  char* text = jsc_value_is_string(received) ? jsc_value_to_string(received) : nullptr;
  std::string out = text ? text : "(nothing received)";
  g_free(text);
  g_object_unref(received);
  g_object_unref(context);
  return out;
}

// The page receives exactly the items the run's JSON names, also for text a script could
// misread: quotes, escapes, line separators, markup, non-ASCII, and keys named "__proto__".
TEST(AnswerRunScript, ThePageReceivesTheItemsAsTheirJsonNamesThem) {
  struct Case {
    const char* items;
    const char* received;  // the engine's own JSON for [call, field, items]
  };
  const Case cases[] = {
      {R"([{"path":"a.txt","oldPath":null,"n":3}])", R"(["k1-2","files",[{"path":"a.txt","oldPath":null,"n":3}]])"},
      {R"(["comilla \" barra \\ fin","</script><b>","ñandú 🌲"])",
       R"(["k1-2","files",["comilla \" barra \\ fin","</script><b>","ñandú 🌲"]])"},
      {"[\"line\xE2\x80\xA8sep\xE2\x80\xA9para\"]", "[\"k1-2\",\"files\",[\"line\xE2\x80\xA8sep\xE2\x80\xA9para\"]]"},
      {R"([{"path":"__proto__"}])", R"(["k1-2","files",[{"path":"__proto__"}]])"},
      {R"([{"__proto__":{"polluted":true},"kept":1}])",
       R"(["k1-2","files",[{"__proto__":{"polluted":true},"kept":1}]])"},
      {"[]", R"(["k1-2","files",[]])"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(received_as_json(answer_run_script("k1-2", "files", c.items)), c.received) << c.items;
}

TEST(AnswerRunScript, OnlyItemsNamingProtoGoAsText) {
  EXPECT_EQ(answer_run_script("a-1", "files", R"([{"x":1}])"), R"(__TARNWICK_RUN__(["a-1","files",[{"x":1}]]);)");
  EXPECT_EQ(answer_run_script("a-1", "files", R"([{"__proto__":1}])"),
            R"(__TARNWICK_RUN__(["a-1","files","[{\"__proto__\":1}]",1]);)");
}

}  // namespace
}  // namespace tw
