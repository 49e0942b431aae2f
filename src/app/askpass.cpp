#include "app/askpass.h"

#include <glib.h>

#include <cstring>

namespace tw {

std::optional<AskpassProvider> askpass_mode(const char* bitbucket_value, const char* gitlab_value) {
  if (bitbucket_value != nullptr && std::strcmp(bitbucket_value, "1") == 0) return AskpassProvider::Bitbucket;
  if (gitlab_value != nullptr && std::strcmp(gitlab_value, "1") == 0) return AskpassProvider::GitLab;
  return std::nullopt;
}

std::optional<std::string> askpass_answer(AskpassProvider provider, std::string_view prompt,
                                          const AskpassCredential& credential) {
  std::string folded(prompt);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const bool user = folded.find("username") != std::string::npos || folded.find("user name") != std::string::npos;
  if (user) {
    if (provider == AskpassProvider::GitLab) return std::string("oauth2");
    return std::string(credential.auth_type == "oauth" ? "x-token-auth" : "x-bitbucket-api-token-auth");
  }
  if (folded.find("password") != std::string::npos) return credential.access_token;
  return std::nullopt;
}

int run_askpass_helper(AskpassProvider provider, const char* prompt, const AskpassLoader& load, std::FILE* out) {
  std::string text;
  if (prompt != nullptr && g_utf8_validate(prompt, -1, nullptr)) text = prompt;
  auto stored = load(provider);
  if (!stored || !stored.value()) return 1;
  auto answer = askpass_answer(provider, text, *stored.value());
  if (!answer) return 1;
  if (std::fwrite(answer->data(), 1, answer->size(), out) != answer->size()) return 1;
  if (std::fputc('\n', out) == EOF) return 1;
  if (std::fflush(out) != 0) return 1;
  return 0;
}

Result<std::optional<AskpassCredential>> load_stored_askpass_credential(AskpassProvider) {
  // Sign-ins are not stored by this build yet: there is never one to answer from.
  return std::optional<AskpassCredential>();
}

}  // namespace tw
