#include "app/askpass.h"

#include <glib.h>

#include <cstring>

#include "credentials/bitbucket_store.h"
#include "credentials/git_credential_env.h"
#include "credentials/store.h"
#include "credentials/stored_sign_ins.h"
#include "net/absolute_url.h"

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

// Git asks "Username for 'URL': " or "Password for 'URL': ": the question, and the whole URL
// between the first quote after "for " and the closing "': " that ends the prompt (a URL may
// hold quotes of its own).
struct PromptParts {
  std::string_view question;
  std::string_view url;
};

std::optional<PromptParts> split_prompt(std::string_view prompt) {
  constexpr std::string_view kFor = "for ";
  constexpr std::string_view kEnd = "': ";
  const std::size_t for_at = prompt.find(kFor);
  if (for_at == std::string_view::npos) return std::nullopt;
  const std::size_t open = prompt.find('\'', for_at + kFor.size());
  if (open == std::string_view::npos || prompt.size() < kEnd.size() ||
      prompt.substr(prompt.size() - kEnd.size()) != kEnd)
    return std::nullopt;
  const std::size_t close = prompt.size() - kEnd.size();
  if (close <= open) return std::nullopt;
  return PromptParts{prompt.substr(0, open), prompt.substr(open + 1, close - open - 1)};
}

// Whether the URL, read by the URL parser, is https on exactly `host` at its default port
// (any user name).
bool https_on_host(std::string_view url, std::string_view host) {
  auto parsed = net::parse_absolute_url(url);
  return parsed && parsed->scheme == "https" && parsed->host == host && parsed->effective_port == 443;
}

}  // namespace

std::string_view askpass_host(AskpassProvider provider) {
  return provider == AskpassProvider::GitLab ? credentials::kGitLabWebHost : credentials::kBitbucketWebHost;
}

std::optional<std::string> askpass_answer(AskpassProvider provider, std::string_view prompt,
                                          const AskpassCredential& credential) {
  auto parts = split_prompt(prompt);
  if (!parts || !https_on_host(parts->url, askpass_host(provider))) return std::nullopt;
  const std::string question = ascii_lower(parts->question);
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
