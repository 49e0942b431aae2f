#include "app/askpass.h"

#include <glib.h>

#include <algorithm>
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

// Whether the URL of Git's prompt is https on exactly `host` at its default port. The URL is
// read as Git writes it, not as a URL parser would: "https://", the user name and "@" when
// Git knows one, the host with ":port" when the remote names a port, then "/" and the path
// only when credential.useHttpPath is set. Git writes the user name decoded, so it may hold
// "#", "?", "\" or ":" (a remote "https://gitlab.com%23@evil.example/" is described as
// "https://gitlab.com#@evil.example/", whose host is evil.example): the user name ends at the
// one "@" before the first "/", and a second "@", or one after that "/", leaves the host in
// doubt and gets no answer.
bool https_on_host(std::string_view url, std::string_view host) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() < kScheme.size() || ascii_lower(url.substr(0, kScheme.size())) != kScheme) return false;
  std::string_view rest = url.substr(kScheme.size());
  const std::size_t slash = std::min(rest.find('/'), rest.size());
  if (const std::size_t at = rest.find('@'); at != std::string_view::npos) {
    if (at > slash || rest.find('@', at + 1) != std::string_view::npos) return false;
    rest.remove_prefix(at + 1);
  }
  std::string_view authority = rest.substr(0, std::min(rest.find('/'), rest.size()));
  std::string_view name = authority;
  if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    name = authority.substr(0, colon);
    const std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    unsigned number = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
      number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number != 443) return false;
  }
  return ascii_lower(name) == host;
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
    // Read only: this process runs beside the window, whose disconnect may be under way.
    auto stored = credentials::read_stored_bitbucket_credential();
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
