#include "credentials/git_credential_env.h"

#include "core/text.h"
#include "credentials/store.h"
#include "platform/replace_executable.h"

namespace tw::credentials {
namespace {

struct TargetTexts {
  std::string_view own_switch;
  std::string_view other_switch;
  std::string_view host;
  std::string_view unreadable;
  std::string_view not_unicode;
};

TargetTexts texts_of(AskpassTarget target) {
  if (target == AskpassTarget::GitLab)
    return {"TARNWICK_GITLAB_ASKPASS", "TARNWICK_BITBUCKET_ASKPASS", kGitLabWebHost,
            "No se pudo preparar la autenticación segura de GitLab.", "La ruta de Tarnwick no es válida para GitLab."};
  return {"TARNWICK_BITBUCKET_ASKPASS", "TARNWICK_GITLAB_ASKPASS", kBitbucketWebHost,
          "No se pudo preparar la autenticación segura de Bitbucket.",
          "La ruta de Tarnwick no es válida para Bitbucket."};
}

}  // namespace

std::string askpass_user_name(AskpassTarget target, std::string_view auth_type) {
  if (target == AskpassTarget::GitLab) return "oauth2";
  return auth_type == "oauth" ? "x-token-auth" : "x-bitbucket-api-token-auth";
}

std::optional<std::string> running_executable_path() {
  auto path = platform::running_executable();
  if (!path) return std::nullopt;
  return std::move(path).value();
}

Result<git::EnvPairs> askpass_env_for(AskpassTarget target, const std::optional<std::string>& executable,
                                      std::string_view auth_type) {
  const TargetTexts texts = texts_of(target);
  if (!executable || executable->empty()) return Err(ErrKind::Io, std::string(texts.unreadable));
  if (!is_valid_utf8(*executable)) return Err(ErrKind::Validation, std::string(texts.not_unicode));
  // The helper reset and the user name apply to the provider's https host only, so a
  // submodule or redirect to another host never meets them (nor the askpass answer, which
  // checks the host itself).
  const std::string scope = "credential.https://" + std::string(texts.host);
  return git::EnvPairs{
      {"GIT_ASKPASS", *executable},
      {std::string(texts.own_switch), "1"},
      {std::string(texts.other_switch), "0"},
      {"GIT_TERMINAL_PROMPT", "0"},
      {"GIT_CONFIG_COUNT", "2"},
      {"GIT_CONFIG_KEY_0", scope + ".helper"},
      {"GIT_CONFIG_VALUE_0", ""},
      {"GIT_CONFIG_KEY_1", scope + ".username"},
      {"GIT_CONFIG_VALUE_1", askpass_user_name(target, auth_type)},
  };
}

Result<git::EnvPairs> gitlab_askpass_env() { return askpass_env_for(AskpassTarget::GitLab, running_executable_path()); }

Result<git::EnvPairs> bitbucket_askpass_env(std::string_view auth_type) {
  return askpass_env_for(AskpassTarget::Bitbucket, running_executable_path(), auth_type);
}

}  // namespace tw::credentials
