// Checks on addresses and names that come from Git remotes and Bitbucket's answers: which
// remotes are Bitbucket Cloud repositories over HTTPS (and may be handed the stored sign-in),
// the workspace and repository slugs, and the profile pages the interface may link to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw::bitbucket {

// https on the Bitbucket web host, port 443, no user information, exactly two non-empty path
// pieces, no query, no fragment. Addresses with "\" or control characters are refused too,
// so no other reader of the address sees a different host.
bool is_bitbucket_https_remote(std::string_view address);

// The address as the parser writes it, without a user name made only of digits; none for any
// other user name, a password, or an address that fails the remote check.
std::optional<std::string> parse_bitbucket_remote(std::string_view address);

// 1 to 128 bytes of ASCII letters, digits, ".", "_", "-", beginning with a letter or digit.
bool is_valid_bitbucket_workspace_slug(std::string_view slug);
// 1 to 100 bytes of the same characters, not "." or "..", not ending with ".".
bool is_valid_bitbucket_repository_slug(std::string_view slug);

// A profile page on the web host: one path piece, a braced account identifier or a user
// name (with an optional "~"), no query, fragment, user information or other port.
bool is_allowed_bitbucket_profile_url(std::string_view url);

// The workspace and repository slug of a remote that passes is_bitbucket_https_remote (a
// final ".git" taken off the repository); none when the slugs fail their checks.
struct RemoteRepository {
  std::string workspace;
  std::string repository;
};
std::optional<RemoteRepository> remote_repository(std::string_view address);

}  // namespace tw::bitbucket
