// Bringing remote changes in: every remote fetched in turn.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/remotes/transfer.h"
#include "git/runner.h"

namespace tw::git {

// `git fetch --prune` of each listed remote in order. A remote that fails does not stop the
// others: once all are tried, the failure is answered (the outputs are dropped): with one
// remote, its own error; with several, "Falló el Fetch de «a» y «b»; los demás remotos se
// obtuvieron." (the clause after ";" only when some remote was fetched) followed by one line
// "«name»: error" per failed remote, under the first failure's kind. A sign-in error of the
// provider stops the fetch at once. A remote whose provider has a stored sign-in is fetched
// with it. The non-empty outputs joined with "\n".
Result<std::string> fetch_repository(std::string_view root, TransferProgress& progress, GitRunner& git);

}  // namespace tw::git
