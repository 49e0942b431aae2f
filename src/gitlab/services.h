// What the GitLab commands reach outside the process: the REST API and the credential store
// that holds the sign-in. The commands use the public API and the system's store; tests
// point both elsewhere.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "credentials/session_refresh.h"
#include "gitlab/api_client.h"
#include "platform/secret_store.h"

namespace tw::gitlab {

struct GitLabServices {
  GitLabApi api;
  const platform::SecretStore* store = &platform::system_secret_store();
};

inline Result<std::optional<credentials::StoredGitLabCredential>> gitlab_session(const GitLabServices& services) {
  return credentials::ensure_gitlab_session(*services.store);
}

// Whether the sign-in's scope list holds exactly this word.
inline bool has_scope(const credentials::StoredGitLabCredential& session, std::string_view scope) {
  return std::find(session.scopes.begin(), session.scopes.end(), scope) != session.scopes.end();
}

}  // namespace tw::gitlab
