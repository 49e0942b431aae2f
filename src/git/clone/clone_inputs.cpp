/*
 * Turns the two texts a user types for a clone into values that can go into Git's arguments and
 * into a path. Both checks trim first and then test only the trimmed copy, so what passes is
 * exactly what is returned. The URL check moves from the shape of the whole text to its host part
 * and ends with the transport rule; the name check walks the bytes one by one.
 */
#include "git/clone/clone_inputs.h"

#include <algorithm>

#include "core/text.h"
#include "git/remotes/remote_urls.h"

namespace tw::git {
namespace {

constexpr std::string_view kInvalidUrl = "La URL del repositorio no es válida.";

// Takes an unsigned char because plain char may be signed: the UTF-8 byte 0xC3 would then be
// negative, pass as below 0x20 and refuse an ordinary accented letter.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The part of the URL that names the server with its user: after "://" up to the path, or
// before the ":" of the scp-like form "user@host:path". Empty for a local path.
std::string_view host_part(std::string_view url) {
  if (std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
    std::string_view rest = url.substr(scheme + 3);
    return rest.substr(0, rest.find_first_of("/?#"));
  }
  std::size_t colon = url.find(':');
  // A slash before the first colon means a local path, so "./a:b" has no host part, while "u@h:r"
  // gives "u@h".
  if (colon == std::string_view::npos || url.substr(0, colon).find('/') != std::string_view::npos) return {};
  return url.substr(0, colon);
}

}  // namespace

Result<std::string> check_clone_url(std::string_view url) {
  std::string trimmed = trim(url);
  if (trimmed.empty()) return Err(ErrKind::Validation, "Escribe la URL o ruta del repositorio que quieres clonar.");
  if (trimmed.front() == '-') return Err(ErrKind::Validation, "La URL del repositorio no puede comenzar con un guion.");
  const bool unusual = std::any_of(trimmed.begin(), trimmed.end(),
                                   [](char c) { return c == '\\' || is_control(static_cast<unsigned char>(c)); });
  if (unusual) return Err(ErrKind::Validation, std::string(kInvalidUrl));
  std::string_view host = host_part(trimmed);
  if (std::count(host.begin(), host.end(), '@') > 1) return Err(ErrKind::Validation, std::string(kInvalidUrl));
  if (!url_transport_allowed(trimmed)) return Err(ErrKind::Validation, std::string(kTransportRefusal));
  return trimmed;
}

Result<std::string> check_clone_folder_name(std::string_view name) {
  std::string trimmed = trim(name);
  const Err invalid(ErrKind::Validation, "El nombre del repositorio no es válido para una carpeta local.");
  // The limit counts bytes, not letters: "ñ" takes two of the 100 in UTF-8.
  if (trimmed.empty() || trimmed.size() > 100 || trimmed == "." || trimmed == "..") return invalid;
  constexpr std::string_view kReserved = "\"*/:<>?\\|";
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    const auto c = static_cast<unsigned char>(trimmed[i]);
    if (is_control(c) || kReserved.find(static_cast<char>(c)) != std::string_view::npos) return invalid;
    // U+0080 to U+009F, the C1 controls, as UTF-8.
    if (c == 0xC2 && i + 1 < trimmed.size() && static_cast<unsigned char>(trimmed[i + 1]) <= 0x9F) return invalid;
  }
  // Windows drops a final dot, so "repo." would become "repo" there. The empty name was refused
  // above, which back() relies on.
  if (trimmed.back() == ' ' || trimmed.back() == '.') return invalid;
  return trimmed;
}

}  // namespace tw::git
