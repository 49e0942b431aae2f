#include "updater/manifest.h"

#include <fmt/format.h>

#include <vector>

#include "core/json.h"
#include "core/strict_json.h"

namespace tw::updater {
namespace {

std::string text_field(const Json& object, const char* key) {
  auto it = object.find(key);
  return (it != object.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

struct Version {
  std::vector<unsigned long> numbers;
  std::string pre;
};

std::optional<Version> read_version(std::string_view text) {
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  Version v;
  const auto dash = text.find_first_of("-+");
  std::string_view core = text.substr(0, dash);
  if (dash != std::string_view::npos && text[dash] == '-') {
    std::string_view pre = text.substr(dash + 1);
    v.pre = std::string(pre.substr(0, pre.find('+')));
    if (v.pre.empty()) return std::nullopt;
  }
  while (true) {
    const auto dot = core.find('.');
    std::string_view part = core.substr(0, dot);
    if (part.empty() || part.size() > 9) return std::nullopt;
    unsigned long n = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + static_cast<unsigned long>(c - '0');
    }
    v.numbers.push_back(n);
    if (dot == std::string_view::npos) break;
    core.remove_prefix(dot + 1);
  }
  if (v.numbers.size() > 4) return std::nullopt;
  return v;
}

}  // namespace

std::string_view current_platform() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#else
  return "linux-unknown";
#endif
}

std::optional<bool> is_newer_version(std::string_view candidate, std::string_view current) {
  auto a = read_version(candidate);
  auto b = read_version(current);
  if (!a || !b) return std::nullopt;
  const std::size_t n = std::max(a->numbers.size(), b->numbers.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned long x = i < a->numbers.size() ? a->numbers[i] : 0;
    const unsigned long y = i < b->numbers.size() ? b->numbers[i] : 0;
    if (x != y) return x > y;
  }
  if (a->pre.empty() != b->pre.empty()) return a->pre.empty();
  return a->pre > b->pre;
}

Result<Manifest> parse_manifest(std::string_view text, std::string_view platform) {
  const Err unreadable(ErrKind::Other, "El manifiesto de actualización no es válido.");
  auto parsed = parse_strict_object(text);
  if (!parsed) return unreadable;
  const Json& root = *parsed;
  Manifest m;
  m.raw = std::string(text);
  m.version = text_field(root, "version");
  if (!m.version.empty() && (m.version.front() == 'v' || m.version.front() == 'V')) m.version.erase(0, 1);
  if (!is_newer_version(m.version, "0")) return unreadable;
  m.notes = text_field(root, "notes");
  m.date = text_field(root, "pub_date");
  auto platforms = root.find("platforms");
  if (platforms == root.end() || !platforms->is_object()) return unreadable;
  auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object())
    return Err(ErrKind::NotFound, fmt::format("La actualización publicada no es para este sistema ({}).", platform));
  m.url = text_field(*entry, "url");
  m.signature = text_field(*entry, "signature");
  if (m.url.empty() || m.signature.empty()) return unreadable;
  return m;
}

}  // namespace tw::updater
