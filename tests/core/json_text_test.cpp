// The fast answer writer must give exactly the library's compact dump (invalid UTF-8
// replaced, non-ASCII kept), whatever the value holds.
#include "core/json_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace tw {
namespace {

// The reference text: -1 asks for no indentation, false keeps non-ASCII characters as they are,
// and replace swaps invalid UTF-8 for U+FFFD where the default handler would throw.
std::string library_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

TEST(JsonText, WritesWhatTheLibraryWrites) {
  // Covers the number limits, escapes, and invalid bytes in both values and nested texts. The NUL
  // row gives its length of 15 so the text is not cut at that byte.
  const Json cases[] = {
      nullptr,
      true,
      false,
      0,
      -1,
      std::numeric_limits<std::int64_t>::min(),
      std::numeric_limits<std::uint64_t>::max(),
      1.5,
      -0.0,
      1e300,
      "",
      "plain ASCII text ~ with spaces / and slashes",
      "quote \" and backslash \\",
      "controls \b\f\n\r\t\x01\x1f and DEL \x7f",
      "canción ñ € 😀",
      std::string("invalid \xff\xfe bytes and a cut sequence \xe2\x82"),
      std::string("a NUL \0 inside", 15),
      Json::array(),
      Json::object(),
      Json::array({1, "two", nullptr, Json::array({Json::object()})}),
      Json{{"path", "src/a.txt"}, {"oldPath", nullptr}, {"ahead", 3}, {"clean", false}},
      Json{{"ké\"y\n", Json{{"nested", Json::array({"\xc3\x28", 2.25})}}}, {"z", "last"}, {"a", "first"}},
  };
  for (const Json& value : cases) EXPECT_EQ(json_text(value), library_text(value)) << library_text(value);
}

TEST(JsonText, KeepsTheOrderFieldsWereWrittenIn) {
  Json record = Json::object();
  // Written out of alphabetical order, so a writer that sorted its keys would fail.
  record["zeta"] = 1;
  record["alpha"] = 2;
  record["mid"] = Json::array({"x"});
  EXPECT_EQ(json_text(record), R"({"zeta":1,"alpha":2,"mid":["x"]})");
}

TEST(JsonText, AppendsToWhatIsAlreadyThere) {
  // The text already in out must survive: the writer adds to the end and does not clear it first.
  std::string out = "prefix:";
  append_json_text(Json::array({"a", 1}), out);
  EXPECT_EQ(out, R"(prefix:["a",1])");
}

}  // namespace
}  // namespace tw
