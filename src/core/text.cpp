#include "core/text.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace tw {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The end of the run of ASCII bytes that starts at `from`: eight bytes at a time while no byte
// of the word has its high bit set, then byte by byte. Git's output is mostly such runs.
std::size_t ascii_run_end(std::string_view bytes, std::size_t from) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::size_t at = from;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return at;
}

// Length of the valid UTF-8 sequence at the start of `s`, or 0 with `bad` set to the length
// of the maximal invalid subpart to replace.
std::size_t utf8_sequence(std::string_view s, std::size_t& bad) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(0);
  bad = 1;
  if (lead < 0x80) return 1;
  std::size_t need;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < need; ++i) {
    if (i >= s.size()) return 0;
    unsigned char c = byte(i);
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return 0;
    bad = i + 1;
  }
  return need;
}

char32_t code_point_at(std::string_view s, std::size_t pos, std::size_t& len) {
  std::size_t bad;
  len = utf8_sequence(s.substr(pos), bad);
  if (len == 0) {
    len = bad;
    return 0xFFFD;
  }
  auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[pos + i])); };
  switch (len) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t run = ascii_run_end(bytes, i);
    out.append(bytes.substr(i, run - i));
    i = run;
    if (i >= bytes.size()) break;
    std::size_t bad;
    std::size_t len = utf8_sequence(bytes.substr(i), bad);
    if (len > 0) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      out.append(kReplacement);
      i += bad;
    }
  }
  return out;
}

std::string take_utf8_lossy(std::string bytes) {
  if (is_valid_utf8(bytes)) return bytes;
  return decode_utf8_lossy(bytes);
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    i = ascii_run_end(bytes, i);
    if (i >= bytes.size()) break;
    std::size_t bad;
    std::size_t len = utf8_sequence(bytes.substr(i), bad);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string_view trim_view(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t len;
    if (!is_white_space(code_point_at(text, begin, len))) break;
    begin += len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t len;
    char32_t c = code_point_at(text, start, len);
    if (start + len != end || !is_white_space(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string trim(std::string_view text) { return std::string(trim_view(text)); }

std::vector<std::string_view> split_whitespace(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0, word = 0;
  bool in_word = false;
  while (i < text.size()) {
    std::size_t len;
    bool space = is_white_space(code_point_at(text, i, len));
    if (space && in_word) words.push_back(text.substr(word, i - word));
    if (!space && !in_word) word = i;
    in_word = !space;
    i += len;
  }
  if (in_word) words.push_back(text.substr(word));
  return words;
}

std::vector<std::string_view> split(std::string_view text, char sep) {
  return splitn(text, sep, std::numeric_limits<std::size_t>::max());
}

std::vector<std::string_view> splitn(std::string_view text, char sep, std::size_t max_pieces) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (pieces.size() + 1 < max_pieces) {
    std::size_t at = text.find(sep, start);
    if (at == std::string_view::npos) break;
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t at = text.find('\n', start);
    std::size_t end = at == std::string_view::npos ? text.size() : at;
    std::size_t line_end = end;
    if (at != std::string_view::npos && line_end > start && text[line_end - 1] == '\r') --line_end;
    lines.push_back(text.substr(start, line_end - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return lines;
}

std::optional<std::uint64_t> parse_u64(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
  auto value = parse_u64(text);
  if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<std::int32_t> parse_i32(std::string_view text) {
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (negative && !text.empty() && text.front() == '+') return std::nullopt;
  auto value = parse_u64(text);
  if (!value) return std::nullopt;
  std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  if (*value > static_cast<std::uint64_t>(limit)) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*value) : static_cast<std::int64_t>(*value));
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace tw
