/*
 * Rebuilds a quoted path in one left-to-right pass over its escapes, then decodes the resulting
 * bytes as UTF-8; an unquoted field returns early, undecoded.
 */
#include "git/quoted_path.h"

#include "core/text.h"

namespace tw::git {

std::string unquote_git_path(std::string_view field) {
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return std::string(field);
  std::string_view body = field.substr(1, field.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    // A backslash that ends the body has nothing to escape and is kept.
    if (c != '\\' || i + 1 >= body.size()) {
      out += c;
      continue;
    }
    char e = body[++i];
    switch (e) {
      case 'a':
        out += '\a';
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
      case 'v':
        out += '\v';
        break;
      default:
        // Three octal digits make one byte: \303 gives 192 + 0 + 3 = 195. A first digit above 3
        // would overflow it.
        if (e >= '0' && e <= '3' && i + 2 < body.size() && body[i + 1] >= '0' && body[i + 1] <= '7' &&
            body[i + 2] >= '0' && body[i + 2] <= '7') {
          out += static_cast<char>(((e - '0') << 6) | ((body[i + 1] - '0') << 3) | (body[i + 2] - '0'));
          i += 2;
        } else {
          out += e;  // \" and \\ and anything unexpected stand for themselves
        }
    }
  }
  // Decoding waits for the whole path because one character may span several escapes, as \303\261
  // does for ñ.
  return decode_utf8_lossy(out);
}

}  // namespace tw::git
