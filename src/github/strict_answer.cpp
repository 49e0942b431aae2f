/*
 * Parses a JSON text in one forward pass and refuses it whole for broken grammar, malformed UTF-8,
 * a repeated key or too deep nesting. value() dispatches on the first byte, and object() and
 * array() call it back for what they contain. The methods share one cursor, p_; after a false
 * return its position means nothing, so callers give up at once. A null output pointer means check
 * without building, which is how members outside the kept keys are passed over yet still held to
 * the same rules.
 */
#include "github/strict_answer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/text.h"

namespace tw::github {
namespace {

// Bounds the recursion between value(), object() and array(), where nesting in the text becomes
// depth on the stack. 512 containers inside one another are accepted; the 513th is refused.
constexpr int kMaxDepth = 512;

// Good for one read, as the cursor is not reset. It holds pointers and views into the text and the
// key list, so both must outlive it.
class Reader {
 public:
  Reader(std::string_view text, std::span<const std::string_view> keep)
      : p_(text.data()), end_(text.data() + text.size()), keep_(keep) {}

  std::optional<Json> read() {
    Json out;
    skip_space();
    if (!value(&out, 0)) return std::nullopt;
    skip_space();
    // Anything but white space after the value refuses the text, so "{} x" fails.
    if (p_ != end_) return std::nullopt;
    return out;
  }

 private:
  void skip_space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  bool literal(std::string_view word) {
    // The length is tested first so that the comparison stays inside the text. A longer word such
    // as "nullx" passes here and is refused by the caller, which finds the "x" where a separator
    // or the end should be.
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  // `out` null: check only.
  bool value(Json* out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"': {
        if (out == nullptr) return string(nullptr);
        std::string text;
        if (!string(&text)) return false;
        *out = std::move(text);
        return true;
      }
      case 't':
        // Written before the word is checked; a mismatch returns false and read() then drops the
        // whole result.
        if (out != nullptr) *out = true;
        return literal("true");
      case 'f':
        if (out != nullptr) *out = false;
        return literal("false");
      case 'n':
        if (out != nullptr) *out = nullptr;
        return literal("null");
      default:
        // Every other byte lands here, so a stray "]" or letter is refused by number() for not
        // starting one.
        return number(out);
    }
  }

  bool kept(std::string_view key) const {
    // An empty list keeps everything. Otherwise a key is matched by name alone, at any depth, but
    // below a dropped member nothing is built even if its name is listed.
    if (keep_.empty()) return true;
    return std::find(keep_.begin(), keep_.end(), key) != keep_.end();
  }

  bool object(Json* out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;
    if (out != nullptr) *out = Json::object();
    while (keys_.size() < static_cast<std::size_t>(depth)) keys_.emplace_back();
    // Key buffers are per depth because a nested object is read while this one still needs its
    // keys. The reference survives deeper objects adding entries, since a deque's emplace_back
    // leaves references to its elements valid. Arrays count as depth too, so several levels may be
    // added at once.
    std::vector<std::string>& keys = keys_[static_cast<std::size_t>(depth) - 1];
    std::size_t count = 0;
    skip_space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    while (true) {
      skip_space();
      // Also refuses a trailing comma, as "}" is not a quote.
      if (p_ == end_ || *p_ != '"') return false;
      // Strings left by an earlier object at this depth are reused to save allocations; count, not
      // keys.size(), tells how many belong to this object.
      if (count == keys.size()) keys.emplace_back();
      std::string& key = keys[count++];
      key.clear();
      if (!string(&key)) return false;
      skip_space();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      skip_space();
      if (out != nullptr && kept(key)) {
        Json member;
        if (!value(&member, depth)) return false;
        (*out)[key] = std::move(member);
      } else if (!value(nullptr, depth)) {
        return false;
      }
      skip_space();
      if (p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != '}') return false;
      ++p_;
      break;
    }
    // Run after the last member, and for skipped objects too, so a repeated key refuses the text
    // even where nothing is built.
    return unique(keys, count);
  }

  // Keys are told apart by a hash first; only keys of equal hash are compared as text.
  static bool unique(std::vector<std::string>& keys, std::size_t count) {
    if (count < 2) return true;
    // One buffer per thread serves every object. That works because unique() is called after the
    // nested values are finished and calls no parser method itself.
    std::vector<std::pair<std::uint64_t, std::uint32_t>>& hashed = hashed_;
    hashed.clear();
    for (std::size_t i = 0; i < count; ++i) {
      std::uint64_t h = 0xcbf29ce484222325ull;
      for (char c : keys[i]) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
      // Sorting pairs of hash and index leaves the keys themselves in place.
      hashed.emplace_back(h, static_cast<std::uint32_t>(i));
    }
    // Equal hashes are ordered by their text, so equal keys end up side by side.
    std::sort(hashed.begin(), hashed.end(), [&](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : keys[a.second] < keys[b.second];
    });
    for (std::size_t i = 1; i < count; ++i)
      if (hashed[i].first == hashed[i - 1].first && keys[hashed[i].second] == keys[hashed[i - 1].second]) return false;
    return true;
  }

  bool array(Json* out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;
    if (out != nullptr) *out = Json::array();
    skip_space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    while (true) {
      skip_space();
      if (out != nullptr) {
        Json element;
        // After a trailing comma this meets "]", which no value starts with, so [1,] is refused.
        if (!value(&element, depth)) return false;
        out->push_back(std::move(element));
      } else if (!value(nullptr, depth)) {
        return false;
      }
      skip_space();
      if (p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != ']') return false;
      ++p_;
      return true;
    }
  }

  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool unit(std::uint32_t& code) {
    if (end_ - p_ < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hex(p_[i]);
      if (digit < 0) return false;
      code = code * 16 + static_cast<std::uint32_t>(digit);
    }
    p_ += 4;
    return true;
  }

  // After the backslash.
  bool escape(std::string* out) {
    if (p_ == end_) return false;
    const char c = *p_++;
    char plain = 0;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        plain = c;
        break;
      case 'b':
        plain = '\b';
        break;
      case 'f':
        plain = '\f';
        break;
      case 'n':
        plain = '\n';
        break;
      case 'r':
        plain = '\r';
        break;
      case 't':
        plain = '\t';
        break;
      case 'u': {
        std::uint32_t code = 0;
        if (!unit(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
        if (code >= 0xD800 && code <= 0xDBFF) {
          std::uint32_t low = 0;
          // A high surrogate must be followed directly by a second escape holding the low half.
          if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
          p_ += 2;
          if (!unit(low) || low < 0xDC00 || low > 0xDFFF) return false;
          // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
          // 0x1F600.
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        if (out != nullptr) append_utf8(*out, static_cast<char32_t>(code));
        return true;
      }
      default:
        return false;
    }
    if (out != nullptr) *out += plain;
    return true;
  }

  // One well-formed UTF-8 sequence of two to four bytes starting at p_.
  bool multibyte() {
    const auto* s = reinterpret_cast<const unsigned char*>(p_);
    const std::ptrdiff_t left = end_ - p_;
    // Tests the bound before reading the byte, so a sequence cut off by the end of the text is
    // refused without reading past it.
    auto cont = [&](int i, unsigned char low = 0x80, unsigned char high = 0xBF) {
      return i < left && s[i] >= low && s[i] <= high;
    };
    const unsigned char b = s[0];
    int length = 0;
    // Lead bytes C0 and C1 could only start overlong forms, so they match no branch and length
    // stays 0, as it does for a lone continuation byte and for F5 and above. The narrower
    // second-byte ranges do the rest: E0 and F0 exclude overlong forms, ED excludes surrogates,
    // and F4 excludes values above U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) {
      length = cont(1) ? 2 : 0;
    } else if (b == 0xE0) {
      length = cont(1, 0xA0) && cont(2) ? 3 : 0;
    } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
      length = cont(1) && cont(2) ? 3 : 0;
    } else if (b == 0xED) {
      length = cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    } else if (b == 0xF0) {
      length = cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    } else if (b >= 0xF1 && b <= 0xF3) {
      length = cont(1) && cont(2) && cont(3) ? 4 : 0;
    } else if (b == 0xF4) {
      length = cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    }
    if (length == 0) return false;
    p_ += length;
    return true;
  }

  // At the opening quote; `out` null: check only.
  bool string(std::string* out) {
    ++p_;
    while (true) {
      const char* run = p_;
      // Eight bytes at a time while none of them is a quote, a backslash, a control
      // character or a byte of a multibyte sequence.
      constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
      while (end_ - p_ >= 8) {
        std::uint64_t x;
        // memcpy reads the eight bytes without requiring p_ to be aligned.
        std::memcpy(&x, p_, 8);
        const std::uint64_t quote = x ^ (kOnes * '"'), slash = x ^ (kOnes * '\\');
        // The high bit of a byte marks a stop. A quote becomes 0 after the xor, and 0 - 1 sets
        // that bit; a control character does the same when 0x20 is subtracted; x itself brings in
        // bytes from 0x80 up. A borrow may mark a neighbour as well, which only ends the fast loop
        // early, since the byte loop below finds the exact place.
        const std::uint64_t special =
            ((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | ((x - kOnes * 0x20) & ~x) | x;
        if ((special & kHigh) != 0) break;
        p_ += 8;
      }
      while (p_ != end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      // Plain text is copied as a whole run; escapes and multibyte sequences are appended
      // separately and in order.
      if (out != nullptr) out->append(run, static_cast<std::size_t>(p_ - run));
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      // Control characters must be escaped in JSON, so a raw line break inside a string is
      // refused.
      if (c < 0x20) return false;
      if (c == '\\') {
        ++p_;
        if (!escape(out)) return false;
        continue;
      }
      const char* start = p_;
      if (!multibyte()) return false;
      if (out != nullptr) out->append(start, static_cast<std::size_t>(p_ - start));
    }
  }

  bool digits() {
    const char* start = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return p_ != start;
  }

  bool number(Json* out) {
    const char* start = p_;
    const bool negative = p_ != end_ && *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return false;
    // A leading zero stands alone: for "01" the number ends after the 0, and the caller refuses
    // the 1 that follows.
    if (*p_ == '0') {
      ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
      digits();
    } else {
      return false;
    }
    // A fraction or an exponent makes the value a double even when it is whole, so 1e3 is stored
    // as 1000.0.
    bool integer = true;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!digits()) return false;
      integer = false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) return false;
      integer = false;
    }
    if (out == nullptr) return true;
    if (integer) {
      // Negative integers are stored signed and the others unsigned, which covers the full 64-bit
      // range on both sides. One that does not fit, such as 18446744073709551616, falls through to
      // the double below.
      if (negative) {
        std::int64_t n = 0;
        if (std::from_chars(start, p_, n).ec == std::errc()) {
          *out = n;
          return true;
        }
      } else {
        std::uint64_t n = 0;
        if (std::from_chars(start, p_, n).ec == std::errc()) {
          *out = n;
          return true;
        }
      }
    }
    // strtod needs a terminated string, which the viewed text does not promise.
    const std::string text(start, p_);
    *out = std::strtod(text.c_str(), nullptr);
    return true;
  }

  // The next unread byte; it never goes past end_, and every read is preceded by a comparison with
  // end_.
  const char* p_;
  const char* end_;
  std::span<const std::string_view> keep_;
  std::deque<std::vector<std::string>> keys_;  // the keys read so far, per depth (stable when it grows)
  static thread_local std::vector<std::string_view> sorted_;
  static thread_local std::vector<std::pair<std::uint64_t, std::uint32_t>> hashed_;
};

thread_local std::vector<std::string_view> Reader::sorted_;
thread_local std::vector<std::pair<std::uint64_t, std::uint32_t>> Reader::hashed_;

}  // namespace

std::optional<Json> parse_strict_answer(std::string_view text, std::span<const std::string_view> keep) {
  // The result owns its strings, so the text may be released once this returns.
  return Reader(text, keep).read();
}

}  // namespace tw::github
