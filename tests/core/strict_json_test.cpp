/*
 * Checks the strict reading of JSON: one value per text, no repeated key within an object, and
 * typed access to the fields of a record. parse_strict_json and parse_strict_object are tested for
 * acceptance alone, while parse_outside_json must also give the reason for a refusal. JsonFields
 * then reads an already parsed record, and its ok() tells after the reads whether they were all
 * acceptable.
 */
#include "core/strict_json.h"

#include <gtest/gtest.h>

#include "core/json_depth.h"

namespace tw {
namespace {

TEST(StrictJson, ExactlyOneValueWithoutRepeatedKeys) {
  using namespace std::string_literals;
  // The s suffix on the NUL row keeps the bytes after the NUL; without it the text would be just
  // "{}" and would be readable.
  const std::pair<std::string, bool> cases[] = {
      {"{\"a\":1}", true},
      {" \t\r\n[1,{\"a\":{\"b\":2}},3]\n", true},
      {"{\"a\":{\"b\":1},\"c\":{\"b\":2}}", true},  // the same key in two objects is fine
      {"\"text\"", true},
      {"", false},
      {"{\"a\":1,\"a\":2}", false},
      {"[{\"a\":{\"b\":1,\"b\":1}}]", false},
      {"{\"a\":1} {}", false},
      {"{\"a\":1}x", false},
      {"{}\0garbage"s, false},
      {"\xEF\xBB\xBF{}", false},
      {"{'a':1}", false},
      {"{\"a\":01}", false},
  };
  for (const auto& [text, readable] : cases) EXPECT_EQ(parse_strict_json(text).has_value(), readable) << text;
  // An array is valid JSON, but this function takes only an object at the top.
  EXPECT_FALSE(parse_strict_object("[1]").has_value());
}

// The one parse of outside text says why a text is no value, so a file of ours can say how it
// is damaged; a text nested past the limit is refused unparsed, whatever follows it.
TEST(StrictJson, OutsideTextIsRefusedWithItsReason) {
  using namespace std::string_literals;
  const std::string deep(kJsonTooDeep);
  // Balanced and followed by a proper member, so its depth is the only ground for refusing it.
  const std::string nested = "{\"a\":" + std::string(70'000, '[') + std::string(70'000, ']') + ",\"b\":1}";
  struct Case {
    std::string text;
    std::string reason;  // empty: read; "~x": the parser's words, containing x
  };
  const Case cases[] = {
      {"[1,{\"a\":2}]", ""},
      {nested, deep},
      {std::string(300'000, '['), deep},
      {"{\"a\":1,\"a\":2}", "la clave «a» aparece dos veces en un objeto"},
      {"[{\"b\":{\"c\":1,\"c\":1}}]", "la clave «c» aparece dos veces en un objeto"},
      {"{}\0garbage"s, "el texto contiene un byte nulo"},
      {"\xEF\xBB\xBF{}", "el texto empieza con una marca de orden de bytes"},
      {"", "~parse error"},
      {"[] x", "~parse error"},
  };
  for (const Case& c : cases) {
    auto read = parse_outside_json(c.text);
    if (c.reason.empty()) {
      EXPECT_TRUE(read) << c.text << ": " << read.error();
      continue;
    }
    ASSERT_FALSE(read) << c.text.substr(0, 40);
    EXPECT_EQ(read.err().kind, ErrKind::Validation);
    // For the library's own errors only a fragment is compared, as the full wording is not ours;
    // our own reasons must match exactly.
    if (c.reason[0] == '~')
      EXPECT_NE(read.error().find(c.reason.substr(1)), std::string::npos) << read.error();
    else
      EXPECT_EQ(read.error(), c.reason);
  }
}

TEST(StrictJson, FieldsRefuseWrongTypesAndTreatNullAsAbsent) {
  // The value of "big" is the largest u64, which does not fit an i64: it reads through one
  // accessor and is refused by the other below.
  const Json record = Json::parse(
      R"({"name":"ana","id":42,"neg":-1,"big":18446744073709551615,"frac":1.5,"on":true,"none":null,"tags":["a","b"],"obj":{},"arr":[]})");
  {
    JsonFields f(record);
    EXPECT_EQ(f.text("name", true), std::optional<std::string>("ana"));
    EXPECT_EQ(f.u64("id", true), std::optional<std::uint64_t>(42));
    EXPECT_EQ(f.i64("neg", true), std::optional<std::int64_t>(-1));
    EXPECT_EQ(f.u64("big", true), std::optional<std::uint64_t>(18446744073709551615ull));
    EXPECT_EQ(f.flag("on", true), std::optional<bool>(true));
    EXPECT_EQ(f.text("none", false), std::nullopt);
    EXPECT_EQ(f.texts("tags"), (std::vector<std::string>{"a", "b"}));
    EXPECT_NE(f.object("obj", true), nullptr);
    EXPECT_NE(f.array("arr", true), nullptr);
    // Asked once after all the reads, so it covers each of them; the optional null field did not
    // count as an error.
    EXPECT_TRUE(f.ok());
  }
  // Most reads pass false for "required", so it is the type that fails them and not absence. The
  // two that pass true show that null and a missing key are refused alike.
  const std::function<void(JsonFields&)> bad[] = {
      [](JsonFields& f) { f.text("id", false); },     [](JsonFields& f) { f.u64("neg", false); },
      [](JsonFields& f) { f.u64("frac", false); },    [](JsonFields& f) { f.i64("big", false); },
      [](JsonFields& f) { f.flag("name", false); },   [](JsonFields& f) { f.text("none", true); },
      [](JsonFields& f) { f.text("missing", true); }, [](JsonFields& f) { f.object("arr", false); },
      [](JsonFields& f) { f.array("obj", false); },
  };
  for (const auto& read : bad) {
    // A new reader for each case, so a failure from an earlier read cannot stand in for this one.
    JsonFields f(record);
    read(f);
    EXPECT_FALSE(f.ok());
  }
}

}  // namespace
}  // namespace tw
