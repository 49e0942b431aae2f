#include "app/askpass.h"

#include <glib.h>

#include <cstring>

#include "credentials/bitbucket_store.h"
#include "credentials/git_credential_env.h"
#include "credentials/store.h"
#include "credentials/stored_sign_ins.h"

namespace tw {

std::optional<AskpassProvider> askpass_mode(const char* bitbucket_value, const char* gitlab_value) {
  if (bitbucket_value != nullptr && std::strcmp(bitbucket_value, "1") == 0) return AskpassProvider::Bitbucket;
  if (gitlab_value != nullptr && std::strcmp(gitlab_value, "1") == 0) return AskpassProvider::GitLab;
  return std::nullopt;
}

namespace {

std::string ascii_lower(std::string_view text) {
  std::string folded(text);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

// Whether a folded URL is https on `host` (the default port at most, any user name).
bool https_on_host(std::string_view url, std::string_view host) {
  constexpr std::string_view kScheme = "https://";
  if (url.substr(0, kScheme.size()) != kScheme) return false;
  std::string_view authority = url.substr(kScheme.size());
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority == host) return true;
  return authority.size() == host.size() + 4 && authority.substr(0, host.size()) == host &&
         authority.substr(host.size()) == ":443";
}

}  // namespace

std::string_view askpass_host(AskpassProvider provider) {
  return provider == AskpassProvider::GitLab ? credentials::kGitLabWebHost : credentials::kBitbucketWebHost;
}

std::optional<std::string> askpass_answer(AskpassProvider provider, std::string_view prompt,
                                          const AskpassCredential& credential) {
  const std::string folded = ascii_lower(prompt);
  // The question is the text before Git's quoted URL; the URL must be the provider's own.
  const std::size_t open = folded.find('\'');
  const std::size_t close = open == std::string::npos ? open : folded.find('\'', open + 1);
  if (close == std::string::npos) return std::nullopt;
  if (!https_on_host(std::string_view(folded).substr(open + 1, close - open - 1), askpass_host(provider)))
    return std::nullopt;
  const std::string_view question = std::string_view(folded).substr(0, open);
  const bool user =
      question.find("username") != std::string_view::npos || question.find("user name") != std::string_view::npos;
  if (user)
    return credentials::askpass_user_name(provider == AskpassProvider::GitLab ? credentials::AskpassTarget::GitLab
                                                                              : credentials::AskpassTarget::Bitbucket,
                                          credential.auth_type);
  if (question.find("password") != std::string_view::npos) return credential.access_token;
  return std::nullopt;
}

int run_askpass_helper(AskpassProvider provider, const char* prompt, const AskpassLoader& load, std::FILE* out) {
  std::string text;
  if (prompt != nullptr && g_utf8_validate(prompt, -1, nullptr)) text = prompt;
  // A prompt that would get no answer never reaches the store.
  if (!askpass_answer(provider, text, AskpassCredential{})) return 1;
  auto stored = load(provider);
  if (!stored || !stored.value()) return 1;
  auto answer = askpass_answer(provider, text, *stored.value());
  if (!answer) return 1;
  if (std::fwrite(answer->data(), 1, answer->size(), out) != answer->size()) return 1;
  if (std::fputc('\n', out) == EOF) return 1;
  if (std::fflush(out) != 0) return 1;
  return 0;
}

Result<std::optional<AskpassCredential>> load_stored_askpass_credential(AskpassProvider provider) {
  using Loaded = Result<std::optional<AskpassCredential>>;
  if (provider == AskpassProvider::Bitbucket) {
    auto stored = credentials::load_stored_bitbucket_credential();
    if (!stored) return Loaded(stored.err());
    if (!stored.value()) return std::optional<AskpassCredential>();
    return std::optional<AskpassCredential>(AskpassCredential{stored.value()->auth_type, stored.value()->token});
  }
  auto stored = credentials::load_stored_gitlab_credential();
  if (!stored) return Loaded(stored.err());
  if (!stored.value()) return std::optional<AskpassCredential>();
  return std::optional<AskpassCredential>(AskpassCredential{"", stored.value()->access_token});
}

}  // namespace tw
