// Git's password-prompt mode: answer one prompt from the stored sign-in and exit.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tw {

enum class AskpassProvider { Bitbucket, GitLab };

// The two fields of a stored sign-in this mode reads.
struct AskpassCredential {
  std::string auth_type;  // Bitbucket: "oauth" or "apiToken"
  std::string access_token;
};

// Loads the provider's stored sign-in: a sign-in, nothing, or a message.
using AskpassLoader = std::function<Result<std::optional<AskpassCredential>>(AskpassProvider)>;

// Which mode the environment selects, if any: exactly "1", Bitbucket first.
std::optional<AskpassProvider> askpass_mode(const char* bitbucket_value, const char* gitlab_value);

// The web host whose https URLs the provider's sign-in is handed to.
std::string_view askpass_host(AskpassProvider provider);

// The answer for a prompt, or nothing when the prompt is not a user-name or password question
// about an https URL on the provider's own host. Git quotes the URL and ends the prompt after
// it ("Password for 'URL': "); the whole quoted text is read as one URL, the way Git writes
// a URL into its prompts (user name and host as Git decoded them).
std::optional<std::string> askpass_answer(AskpassProvider provider, std::string_view prompt,
                                          const AskpassCredential& credential);

// Writes the answer and a line feed to out; 0 on success, 1 otherwise. Never writes errors.
int run_askpass_helper(AskpassProvider provider, const char* prompt, const AskpassLoader& load, std::FILE* out);

// The stored sign-ins as the credential store holds them.
Result<std::optional<AskpassCredential>> load_stored_askpass_credential(AskpassProvider provider);

}  // namespace tw
