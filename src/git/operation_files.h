// The identifier that names a repository in the merge and rebase operation files of the
// application data folder. The files themselves, their records and every rule for reading
// and writing them live in the stores of git/merge_operations/ (merge_store.h) and
// git/rebase_operations/ (rebase_store.h).
#pragma once

#include <string>
#include <string_view>

namespace tw::git {

// The 16 lower-case hexadecimal digits naming a repository in the operation files: SipHash-1-3
// (zero keys) of the path text as received, lower-cased, followed by the byte 0xFF.
std::string repository_id(std::string_view path_text);

}  // namespace tw::git
