/*
 * Decodes JSON by moving one index forward through the text, without building a tree. The public
 * readers skip white space, check the first character and hand over to the lexing methods; objects
 * and arrays call back to the caller for each value and then look for a comma or the closing
 * bracket. Errors are returned at the first fault and take their position from the index, so it is
 * often moved past the offending character before failing. The index is not restored after an
 * error, so reading shouldn't go on from there. A caller that wants nothing after the value ends
 * with finish.
 */
#include "workspace/json_cursor.h"

#include <fmt/format.h>

#include <charconv>

#include "core/json.h"
#include "core/text.h"

namespace tw::workspace {
namespace {

// Containers may nest 128 deep and the next one is refused. This also bounds the recursion of
// skip_value through read_object and read_array.
constexpr int kMaxDepth = 128;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Quotes and escapes the text for an error message; invalid UTF-8 is replaced, since the default
// handler would throw.
std::string json_quoted(const std::string& text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Err JsonCursor::fail(const std::string& description) const {
  if (!positions_) return Err(ErrKind::Validation, description);
  std::size_t line = 1;
  std::size_t line_start = 0;
  const std::size_t end = std::min(at_, text_.size());
  for (std::size_t i = 0; i < end; ++i)
    if (text_[i] == '\n') ++line, line_start = i + 1;
  return Err(ErrKind::Validation, fmt::format("{} at line {} column {}", description, line, end - line_start));
}

void JsonCursor::skip_space() {
  while (!at_end() && is_space(text_[at_])) ++at_;
}

Status JsonCursor::finish() {
  skip_space();
  if (!at_end()) {
    // Steps over the stray character so that the reported column is its own.
    ++at_;
    return fail("trailing characters");
  }
  return ok_status();
}

Status JsonCursor::expect_word(std::string_view word) {
  for (char c : word) {
    if (at_end()) return fail("EOF while parsing a value");
    if (text_[at_++] != c) return fail("expected ident");
  }
  return ok_status();
}

// Expects the cursor on the opening quote and returns the decoded text without quotes. Bytes from
// 0x20 up are copied as they are, with no check that they form valid UTF-8.
Result<std::string> JsonCursor::lex_string() {
  ++at_;  // opening quote
  std::string out;
  for (;;) {
    if (at_end()) return fail("EOF while parsing a string");
    char c = text_[at_++];
    if (c == '"') return out;
    // Without the cast, a signed char would make the bytes of non-ASCII text negative and have
    // them refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20)
      return fail("control character (\\u0000-\\u001F) found while parsing a string");
    if (c != '\\') {
      out += c;
      continue;
    }
    if (at_end()) return fail("EOF while parsing a string");
    char e = text_[at_++];
    switch (e) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        auto hex4 = [this]() -> std::optional<std::uint32_t> {
          // `at_` never passes the end here, so the subtraction can't wrap.
          if (text_.size() - at_ < 4) return std::nullopt;
          std::uint32_t v = 0;
          auto [end, ec] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, v, 16);
          // from_chars stops at the first character that isn't a hex digit, so "12G4" parses as
          // 0x12; comparing `end` insists on all four digits.
          if (ec != std::errc() || end != text_.data() + at_ + 4) return std::nullopt;
          at_ += 4;
          return v;
        };
        auto first = hex4();
        if (!first) return fail("invalid escape");
        std::uint32_t cp = *first;
        // A low surrogate is valid only as the second half of a pair, so one that comes first is
        // refused.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone leading surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (text_.substr(at_, 2) != "\\u") return fail("unexpected end of hex escape");
          at_ += 2;
          auto second = hex4();
          if (!second || *second < 0xDC00 || *second > 0xDFFF) return fail("lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (*second - 0xDC00);
        }
        append_utf8(out, cp);
        break;
      }
      default:
        return fail("invalid escape");
    }
  }
}

// Expects the cursor on a minus sign or a digit and checks the JSON grammar without converting,
// leaving range checks to the caller.
Result<std::string> JsonCursor::lex_number(bool& integral) {
  const std::size_t start = at_;
  integral = true;
  if (text_[at_] == '-') ++at_;
  if (at_end() || !is_digit(text_[at_])) return fail("invalid number");
  // A leading zero ends the integer part. For "012" the text returned is "0", and the "12" left
  // behind is refused by whatever reads next, such as close_or_continue.
  if (text_[at_] == '0') {
    ++at_;
  } else {
    while (!at_end() && is_digit(text_[at_])) ++at_;
  }
  if (!at_end() && text_[at_] == '.') {
    integral = false;
    ++at_;
    if (at_end() || !is_digit(text_[at_])) return fail("invalid number");
    while (!at_end() && is_digit(text_[at_])) ++at_;
  }
  if (!at_end() && (text_[at_] == 'e' || text_[at_] == 'E')) {
    integral = false;
    ++at_;
    if (!at_end() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
    if (at_end() || !is_digit(text_[at_])) return fail("invalid number");
    while (!at_end() && is_digit(text_[at_])) ++at_;
  }
  return std::string(text_.substr(start, at_ - start));
}

// Scalars are lexed in full, so a malformed one reports its own syntax error. For a container only
// the kind is named and the cursor stays on its bracket.
Result<std::string> JsonCursor::describe_unexpected() {
  skip_space();
  if (at_end()) return fail("EOF while parsing a value");
  char c = text_[at_];
  if (c == '"') {
    auto s = lex_string();
    if (!s) return s;
    return "string " + json_quoted(s.value());
  }
  if (c == 't' || c == 'f') {
    Status word = expect_word(c == 't' ? "true" : "false");
    if (!word) return word.err();
    return fmt::format("boolean `{}`", c == 't');
  }
  if (c == 'n') {
    Status word = expect_word("null");
    if (!word) return word.err();
    return std::string("null");
  }
  if (c == '-' || is_digit(c)) {
    bool integral = false;
    auto n = lex_number(integral);
    if (!n) return n;
    return (integral ? "integer `" : "floating point `") + n.value() + "`";
  }
  if (c == '{') return std::string("map");
  if (c == '[') return std::string("sequence");
  ++at_;
  return fail("expected value");
}

// A syntax error in the value takes precedence over the type error. Otherwise a message reads
// like: invalid type: integer `5`, followed by what was expected.
Err JsonCursor::invalid_type(std::string_view expected) {
  auto what = describe_unexpected();
  if (!what) return what.err();
  return fail(fmt::format("invalid type: {}, expected {}", what.value(), expected));
}

Result<std::string> JsonCursor::read_string(std::string_view expected) {
  skip_space();
  if (at_end() || text_[at_] != '"') return invalid_type(expected);
  return lex_string();
}

Result<bool> JsonCursor::read_bool(std::string_view expected) {
  skip_space();
  // Only the prefix is compared. In "truex" the x remains and fails at the next check for a comma,
  // a bracket or the end.
  if (text_.substr(at_, 4) == "true") return at_ += 4, true;
  if (text_.substr(at_, 5) == "false") return at_ += 5, false;
  return invalid_type(expected);
}

Result<std::uint64_t> JsonCursor::read_unsigned(std::uint64_t max, std::string_view expected) {
  skip_space();
  if (at_end() || !(text_[at_] == '-' || is_digit(text_[at_]))) return invalid_type(expected);
  bool integral = false;
  auto n = lex_number(integral);
  if (!n) return n.err();
  const std::string& digits = n.value();
  // The test is on how the number is written, so 1.0 and 1e3 are refused although their values are
  // whole.
  if (!integral) return fail(fmt::format("invalid type: floating point `{}`, expected {}", digits, expected));
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Catches negatives, including -0, numbers beyond 64 bits through `ec`, and values above the
  // caller's limit: with a `max` of 65535, 70000 is refused.
  if (digits[0] == '-' || ec != std::errc() || end != digits.data() + digits.size() || value > max)
    return fail(fmt::format("invalid value: integer `{}`, expected {}", digits, expected));
  return value;
}

// Leaves a value other than null in place, so the caller can go on to read it with another reader.
Result<bool> JsonCursor::take_null() {
  skip_space();
  if (text_.substr(at_, 4) != "null") return false;
  at_ += 4;
  return true;
}

Result<bool> JsonCursor::open_container(char opening, char closing, std::string_view expected) {
  skip_space();
  if (at_end() || text_[at_] != opening) return invalid_type(expected);
  // The depth stays raised while a container with contents is being read and is lowered by
  // close_or_continue; an empty one gives it back right here.
  if (++depth_ > kMaxDepth) return fail("recursion limit exceeded");
  ++at_;
  skip_space();
  if (at_end() || text_[at_] != closing) return false;
  ++at_, --depth_;
  return true;
}

Result<bool> JsonCursor::close_or_continue(char closing, std::string_view container) {
  skip_space();
  if (at_end()) return fail(fmt::format("EOF while parsing {}", container));
  // Consumes the character before judging it, so an error points at that character. After a comma
  // the caller must read another item, which is why "[1,]" fails when the element is read.
  char c = text_[at_++];
  if (c == closing) {
    --depth_;
    return true;
  }
  if (c != ',') return fail(fmt::format("expected `,` or `{}`", closing));
  return false;
}

Status JsonCursor::read_object(std::string_view expected, const std::function<Status(std::string key)>& field) {
  auto empty = open_container('{', '}', expected);
  if (!empty) return empty.err();
  // An empty object skips the loop altogether. Repeated keys are passed on each time they occur;
  // refusing them is left to read_record.
  for (bool closed = empty.value(); !closed;) {
    skip_space();
    if (at_end()) return fail("EOF while parsing an object");
    if (text_[at_] != '"') return ++at_, fail("key must be a string");
    auto key = lex_string();
    if (!key) return key.err();
    skip_space();
    if (at_end()) return fail("EOF while parsing an object");
    if (text_[at_] != ':') return ++at_, fail("expected `:`");
    ++at_;
    Status value = field(std::move(key).value());
    if (!value) return value;
    auto close = close_or_continue('}', "an object");
    if (!close) return close.err();
    closed = close.value();
  }
  return ok_status();
}

// The callback gets no index, so a caller that needs positions or a length limit must count for
// itself.
Status JsonCursor::read_array(std::string_view expected, const std::function<Status()>& element) {
  auto empty = open_container('[', ']', expected);
  if (!empty) return empty.err();
  for (bool closed = empty.value(); !closed;) {
    Status value = element();
    if (!value) return value;
    auto close = close_or_continue(']', "a list");
    if (!close) return close.err();
    closed = close.value();
  }
  return ok_status();
}

Status JsonCursor::read_record(std::string_view expected, const std::vector<std::string_view>& names,
                               const std::function<Status(std::size_t index)>& field) {
  // One flag per name, set before the value is read, so a second occurrence fails before its value
  // is decoded.
  std::vector<bool> seen(names.size());
  Status s = read_object(expected, [&](const std::string& key) -> Status {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (key != names[i]) continue;
      if (seen[i]) return fail(fmt::format("duplicate field `{}`", key));
      seen[i] = true;
      return field(i);
    }
    return skip_value();
  });
  if (!s) return s;
  // Runs after the object has closed, so the position given is past its closing brace. Missing
  // fields are reported in the order of `names`: with a and b both absent, the error names a.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!seen[i]) return fail(fmt::format("missing field `{}`", names[i]));
  return ok_status();
}

// Skipped values still have to be well formed, and their nesting counts towards the depth limit.
// Containers are handled first because describe_unexpected would not consume them.
Status JsonCursor::skip_value() {
  skip_space();
  if (at_end()) return fail("EOF while parsing a value");
  char c = text_[at_];
  if (c == '{') return read_object("any value", [this](const std::string&) { return skip_value(); });
  if (c == '[') return read_array("any value", [this] { return skip_value(); });
  auto scalar = describe_unexpected();
  if (!scalar) return scalar.err();
  return ok_status();
}

}  // namespace tw::workspace
