/*
 * Clones a Bitbucket repository by checking the address, loading the stored sign-in and handing
 * one request to the shared clone job. The address is checked first, so a refused one never
 * reaches the credential store or Git.
 */
#include "bitbucket/clone.h"

#include "bitbucket/remote_checks.h"
#include "core/text.h"
#include "credentials/git_credential_env.h"
#include "credentials/session_refresh.h"
#include "git/clone/clone_job.h"

namespace tw::bitbucket {

Result<std::string> clone_bitbucket_repository(const Service& service, const CloneArguments& arguments,
                                               git::GitRunner& git) {
  // Git is handed exactly the address that was checked.
  const std::string url = trim(arguments.url);
  if (!is_bitbucket_https_remote(url)) return Err(ErrKind::Validation, std::string(kNotBitbucketRemote));
  auto session = credentials::get_bitbucket_session(*service.store);
  if (!session) return session.err();
  git::CloneRequest request{url, arguments.destination, arguments.repository_name, arguments.shallow, arguments.sparse,
                            {}};
  // Without a sign-in the environment stays empty and the clone still runs; a failed load has
  // already ended the call above.
  if (session.value()) {
    auto env = credentials::bitbucket_askpass_env(session.value()->auth_type);
    if (!env) return env.err();
    request.env = std::move(env).value();
  }
  return git::run_clone_job(request, git);
}

}  // namespace tw::bitbucket
