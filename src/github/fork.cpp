/*
 * Asks GitHub to fork a repository and answers the record of the fork. The source path and any
 * destination organisation are checked before the token is read, so bad input fails without
 * touching the sign-in. A failed request with status 403 or 422 gains a longer explanation; other
 * errors are returned as they came.
 */
#include "github/fork.h"

#include "core/text.h"
#include "github/client.h"
#include "github/repository_path.h"
#include "github/repository_record.h"
#include "github/session_token.h"

namespace tw::github {
namespace {

constexpr std::string_view kConnectToFork = "Conecta tu cuenta de GitHub antes de crear un fork.";
constexpr std::string_view kForkForbidden =
    "GitHub no autorizó crear el fork. La GitHub App necesita permiso de Administración (escritura) y Contenidos "
    "(lectura), además de estar instalada en las cuentas de origen y destino con acceso a sus repositorios. "
    "Detalle: ";
constexpr std::string_view kForkRejected =
    "GitHub no pudo crear el fork. Puede que ya exista en ese destino o que el repositorio no permita bifurcarse "
    "allí. Detalle: ";

Err explained(const Err& failure) {
  const std::string& text = failure.message;
  if (failure.http_status == 403) return failure.with_message(std::string(kForkForbidden) + text);
  if (failure.http_status == 422) return failure.with_message(std::string(kForkRejected) + text);
  return failure;
}

}  // namespace

Result<Json> fork_repository(const GitHubApi& api, const std::string& owner, const std::string& repository,
                             const std::optional<std::string>& organization) {
  if (auto valid = validate_github_repository_path(owner, repository); !valid) return valid.err();
  // Stays empty for a missing or blank organisation, so "  " behaves like no organisation at all.
  std::optional<std::string> destination;
  if (organization) {
    std::string trimmed = trim(*organization);
    if (!trimmed.empty()) {
      // The organisation takes the owner's place in the path check, paired with the source
      // repository's name, so it must meet the same rules as an owner.
      if (auto valid = validate_github_repository_path(trimmed, repository); !valid) return valid.err();
      destination = std::move(trimmed);
    }
  }
  auto token = require_access_token(api, kConnectToFork);
  if (!token) return token.err();
  GitHubRequest request;
  request.method = "POST";
  request.access_token = token.value();
  request.segments = {"repos", owner, repository, "forks"};
  request.keep = kRepositoryKeys;
  // Without a destination no body is set, and GitHub then forks into the account the token belongs
  // to.
  if (destination) request.body = Json{{"organization", *destination}};
  auto fork = send_github_request(api, request, read_clone_repository);
  if (!fork) return explained(fork.err());
  return to_json(fork.value());
}

}  // namespace tw::github
