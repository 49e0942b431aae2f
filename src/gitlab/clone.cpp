/*
 * Guards a clone with three gates in order: the trimmed URL must be a GitLab remote, a session
 * must exist, and the askpass environment must be available. Only then does the shared clone
 * worker start.
 */
#include "gitlab/clone.h"

#include "core/text.h"
#include "credentials/git_credential_env.h"
#include "gitlab/remote_check.h"

namespace tw::gitlab {

Result<std::string> gitlab_clone_repository(const GitLabServices& services, const git::CloneRequest& request,
                                            git::GitRunner& git) {
  // Works on a copy because the caller's request is const; trimming before the check means the
  // string tested is the one Git receives.
  git::CloneRequest checked = request;
  checked.url = trim(request.url);
  if (!is_gitlab_remote(checked.url))
    return Err(ErrKind::Validation, "La URL debe ser un remoto HTTPS válido de " + std::string(kGitLabHost) + ".");
  auto session = gitlab_session(services);
  if (!session) return session.err();
  if (!session.value())
    return Err(ErrKind::Authentication, "Conecta tu cuenta de GitLab antes de clonar proyectos privados.");
  auto env = credentials::gitlab_askpass_env();
  if (!env) return env.err();
  checked.destination = trim(request.destination);
  checked.repository_name = trim(request.repository_name);
  checked.env = std::move(env).value();
  return git::run_clone_job(checked, git);
}

}  // namespace tw::gitlab
