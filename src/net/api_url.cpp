#include "net/api_url.h"

#include <fmt/format.h>

#include "net/absolute_url.h"

namespace tw::net {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void append_escaped(std::string& out, unsigned char byte) {
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

// The URL standard's path-segment set for special schemes: controls, space, non-ASCII and
// the characters that would end or split a segment.
bool keeps_in_segment(unsigned char c) {
  if (c <= 0x20 || c >= 0x7F) return false;
  switch (c) {
    case '"':
    case '#':
    case '<':
    case '>':
    case '?':
    case '`':
    case '{':
    case '}':
    case '/':
    case '%':
    case '\\':
      return false;
    default:
      return true;
  }
}

bool keeps_in_form(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

}  // namespace

std::string encode_path_segment(std::string_view segment) {
  std::string out;
  out.reserve(segment.size());
  for (char c : segment) {
    const auto byte = static_cast<unsigned char>(c);
    if (keeps_in_segment(byte)) {
      out += c;
    } else {
      append_escaped(out, byte);
    }
  }
  return out;
}

std::string encode_form_component(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (keeps_in_form(byte)) {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      append_escaped(out, byte);
    }
  }
  return out;
}

std::variant<std::string, ApiUrlFailure> api_url(std::string_view root, const std::vector<std::string>& segments,
                                                 const QueryPairs& query) {
  auto parsed = parse_absolute_url(root);
  if (!parsed) return ApiUrlFailure::BadRoot;
  if (parsed->path.empty() || parsed->path.front() != '/') return ApiUrlFailure::NoPath;
  // The root goes through the parser once; the segments are appended as text after it, so
  // their escapes stay exactly as written here.
  std::string root_path = parsed->path;
  if (root_path.back() == '/') root_path.pop_back();  // the root's trailing empty segment
  auto address = with_path(*parsed, root_path.empty() ? std::string(1, '/') : root_path);
  if (!address) return ApiUrlFailure::NoPath;
  std::string url = std::move(*address);
  if (url.back() == '/') url.pop_back();
  bool appended = false;
  for (const std::string& segment : segments) {
    if (segment == "." || segment == "..") continue;
    url += '/';
    url += encode_path_segment(segment);
    appended = true;
  }
  if (!appended) url += '/';
  for (std::size_t i = 0; i < query.size(); ++i) {
    url += i == 0 ? '?' : '&';
    url += encode_form_component(query[i].first);
    url += '=';
    url += encode_form_component(query[i].second);
  }
  return url;
}

std::string provider_error_text(std::string_view sentence, long status, std::string_view detail) {
  return fmt::format("{} ({}) {}", sentence, status, detail);
}

}  // namespace tw::net
