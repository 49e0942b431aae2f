// The folder a remote address opens when Git pushes through its local transport, read the way
// Git reads it: a "file://" URL (percent escapes decoded, its host dropped), or a text that is
// no URL, no "<helper>::address" and no scp-like "host:path" (it has no ":" before its first
// "/"); a leading "~/" or "~user/" expanded as Git's receiving side expands it. Where Git then
// looks (the folder's .git, the folder, "<folder>.git") is left to the caller.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw::git {

// The folder `url` names when Git's local transport opens it for a push run in `root`
// (relative paths are taken from there), trailing slashes dropped; none for an address of
// another transport, or one Git cannot open (a "~user" that is no user, "~/" without HOME).
std::optional<std::string> local_transport_folder(std::string_view root, std::string_view url);

}  // namespace tw::git
