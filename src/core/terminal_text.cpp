#include "core/terminal_text.h"

namespace tw {
namespace {

constexpr char kEscape = '\x1b';
constexpr char kBell = '\x07';

// Where the escape sequence starting at `at` (an ESC) ends: the index after its last byte.
std::size_t escape_end(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  if (i >= text.size()) return i;
  const char kind = text[i++];
  if (kind == '[') {
    // CSI: parameter bytes, intermediate bytes, one final byte.
    while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x3f) ++i;
    return i < text.size() && text[i] >= 0x40 && text[i] <= 0x7e ? i + 1 : i;
  }
  if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {
    // OSC and the other strings: up to BEL or ESC "\".
    for (; i < text.size(); ++i) {
      if (text[i] == kBell) return i + 1;
      if (text[i] == kEscape && i + 1 < text.size() && text[i + 1] == '\\') return i + 2;
    }
    return i;
  }
  // Intermediate bytes (a character set's choice, "ESC ( B"), then one final byte.
  if (kind >= 0x20 && kind <= 0x2f) {
    while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x2f) ++i;
    return i < text.size() ? i + 1 : i;
  }
  return i;
}

bool is_blank(std::string_view piece) { return piece.find_first_not_of(" \t") == std::string_view::npos; }

// One line without its control codes: the last text a carriage return did not write over.
void append_line(std::string& out, std::string_view line) {
  std::string plain;
  std::string last;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == kEscape) {
      i = escape_end(line, i);
      continue;
    }
    ++i;
    if (c == '\r') {
      if (!is_blank(plain)) last = std::move(plain);
      plain.clear();
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') continue;
    if (c == '\x7f') continue;
    plain += c;
  }
  out += is_blank(plain) && !last.empty() ? last : plain;
}

}  // namespace

std::string terminal_text(std::string_view text) {
  bool plain = true;
  for (char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == '\x7f') plain = false;
  if (plain) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
    append_line(out, text.substr(start, end - start));
    out += '\n';
    start = end + 1;
  }
  append_line(out, text.substr(start));
  return out;
}

}  // namespace tw
