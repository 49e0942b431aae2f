#include "updater/minisign.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace tw::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr std::size_t kSignatureBytes = 2 + 8 + crypto_sign_BYTES;

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
  return lines;
}

// The text as given when it already reads as a minisign file, else its Base64 decoding.
std::string unwrap(std::string_view text) {
  text = trim(text);
  if (text.substr(0, kUntrusted.size()) == kUntrusted) return std::string(text);
  std::string decoded;
  if (decode_base64(text, decoded) && decoded.substr(0, kUntrusted.size()) == kUntrusted) return decoded;
  return std::string(text);
}

}  // namespace

bool decode_base64(std::string_view text, std::string& out) {
  if (!sodium_ready()) return false;
  text = trim(text);
  std::vector<unsigned char> buffer(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(buffer.data(), buffer.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  if (end != text.data() + text.size()) return false;
  out.assign(reinterpret_cast<const char*>(buffer.data()), length);
  return true;
}

Result<MinisignKey> parse_public_key(std::string_view text) {
  const Err invalid(ErrKind::Validation, "La clave pública de actualizaciones no es válida.");
  if (!sodium_ready()) return Err(ErrKind::Other, "No se pudo iniciar la verificación de firmas.");
  const std::string file = unwrap(text);
  std::vector<std::string_view> lines = lines_of(file);
  if (lines.empty())
    return Err(ErrKind::NotFound, "No hay una clave pública configurada para verificar actualizaciones.");
  if (lines.size() == 2 && lines[0].substr(0, kUntrusted.size()) == kUntrusted) lines.erase(lines.begin());
  if (lines.size() != 1) return invalid;
  std::string raw;
  if (!decode_base64(lines[0], raw) || raw.size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || raw.substr(0, 2) != "Ed")
    return invalid;
  MinisignKey key;
  std::memcpy(key.key_id.data(), raw.data() + 2, 8);
  std::memcpy(key.public_key.data(), raw.data() + 10, crypto_sign_PUBLICKEYBYTES);
  return key;
}

Status verify_signature(const MinisignKey& key, std::string_view signature_file, std::string_view message) {
  const Err malformed(ErrKind::Validation, "La firma de la actualización no tiene un formato válido.");
  const Err rejected(ErrKind::Validation, "La firma de la actualización no es válida: el paquete no se instaló.");
  if (!sodium_ready()) return Err(ErrKind::Other, "No se pudo iniciar la verificación de firmas.");
  const std::string file = unwrap(signature_file);
  const std::vector<std::string_view> lines = lines_of(file);
  if (lines.size() != 4 || lines[0].substr(0, kUntrusted.size()) != kUntrusted ||
      lines[2].substr(0, kTrusted.size()) != kTrusted)
    return malformed;

  std::string signature;
  std::string global;
  if (!decode_base64(lines[1], signature) || signature.size() != kSignatureBytes) return malformed;
  if (!decode_base64(lines[3], global) || global.size() != crypto_sign_BYTES) return malformed;
  const std::string algorithm = signature.substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return malformed;
  if (std::memcmp(signature.data() + 2, key.key_id.data(), 8) != 0)
    return Err(ErrKind::Validation, "La actualización está firmada con otra clave: el paquete no se instaló.");

  const auto* sig = reinterpret_cast<const unsigned char*>(signature.data() + 10);
  const auto* data = reinterpret_cast<const unsigned char*>(message.data());
  int verdict = -1;
  if (algorithm == "ED") {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, data, message.size(), nullptr, 0);
    verdict = crypto_sign_verify_detached(sig, digest, sizeof digest, key.public_key.data());
  } else {
    verdict = crypto_sign_verify_detached(sig, data, message.size(), key.public_key.data());
  }
  if (verdict != 0) return rejected;

  // The trusted comment is bound to the signature by the global signature.
  std::string covered(signature.data() + 10, crypto_sign_BYTES);
  covered.append(lines[2].substr(kTrusted.size()));
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global.data()),
                                  reinterpret_cast<const unsigned char*>(covered.data()), covered.size(),
                                  key.public_key.data()) != 0)
    return rejected;
  return Unit{};
}

}  // namespace tw::updater
