#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

#include "shell/bridge_reply.h"

namespace tw {

namespace {

// Reads a reply of runs as the page's runtime does (JSON.parse, in the engine the pages run
// in) and returns what it holds written back as JSON by the engine (own fields only: a key
// that set a prototype shows as missing).
std::string read_as_the_page_does(const std::string& text) {
  JSCContext* context = jsc_context_new();
  JSCValue* reply = jsc_value_new_string(context, text.c_str());
  jsc_context_set_value(context, "reply", reply);
  g_object_unref(reply);
  JSCValue* read = jsc_context_evaluate(context, "JSON.stringify(JSON.parse(reply))", -1);
  char* json = jsc_value_is_string(read) ? jsc_value_to_string(read) : nullptr;
  std::string out = json ? json : "(nothing read)";
  g_free(json);
  g_object_unref(read);
  g_object_unref(context);
  return out;
}

// The page reads exactly the items the runs' JSON names, also for text a script could
// misread: quotes, escapes, line separators, markup, non-ASCII, and keys named "__proto__".
TEST(RunsReplyText, ThePageReadsTheItemsAsTheirJsonNamesThem) {
  struct Case {
    const char* items;
    const char* read;  // the engine's own JSON for the reply
  };
  const Case cases[] = {
      {R"([{"path":"a.txt","oldPath":null,"n":3}])",
       R"({"end":false,"runs":[["files",[{"path":"a.txt","oldPath":null,"n":3}]]]})"},
      {R"(["comilla \" barra \\ fin","</script><b>","ñandú 🌲"])",
       R"({"end":false,"runs":[["files",["comilla \" barra \\ fin","</script><b>","ñandú 🌲"]]]})"},
      {"[\"line\xE2\x80\xA8sep\xE2\x80\xA9para\"]",
       "{\"end\":false,\"runs\":[[\"files\",[\"line\xE2\x80\xA8sep\xE2\x80\xA9para\"]]]}"},
      {R"([{"path":"__proto__"}])", R"({"end":false,"runs":[["files",[{"path":"__proto__"}]]]})"},
      {R"([{"__proto__":{"polluted":true},"kept":1}])",
       R"({"end":false,"runs":[["files",[{"__proto__":{"polluted":true},"kept":1}]]]})"},
      {"[]", R"({"end":false,"runs":[["files",[]]]})"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_as_the_page_does(runs_reply_text({{"files", c.items}}, false)), c.read);
}

TEST(RunsReplyText, RunsGoInOrderAndTheEndIsSaid) {
  EXPECT_EQ(runs_reply_text({}, true), R"({"end":true,"runs":[]})");
  EXPECT_EQ(runs_reply_text({{"files", "[1]"}, {"files", "[2,3]"}}, false),
            R"({"end":false,"runs":[["files",[1]],["files",[2,3]]]})");
}

}  // namespace
}  // namespace tw
