// The URLs of one remote as its configuration holds them (never masked), and the checks a
// URL typed by the user passes before it is written into that configuration.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

enum class RemoteSide { Fetch, Push };

// Every configured URL of one side as Git uses it: `git remote get-url [--push] --all`, one a
// line, never trimmed (a blank at an end is part of the address), empty ones skipped. Git's
// message on failure.
Result<std::vector<std::string>> read_remote_urls(std::string_view root, std::string_view name, RemoteSide side,
                                                  GitRunner& git);

// The one URL of that side; several (or none) are refused so an edit cannot drop targets.
Result<std::string> read_single_remote_url(std::string_view root, std::string_view name, RemoteSide side,
                                           GitRunner& git);

// The refusal of a URL Git would reach through a transport no run may use.
inline constexpr std::string_view kTransportRefusal =
    "La URL usa un transporte que Tarnwick no admite; usa una dirección https, http, ssh o git, una URL file:// o "
    "una ruta local.";

// Whether Git would reach the URL through one of kAllowedTransports (git/runner.h), read as
// Git reads it: "name::address" hands it to the remote helper "name" (refused, whatever the
// name), "scheme://..." to that scheme (https, http, ssh, git+ssh, ssh+git, git and file
// are taken; any other scheme would start a helper program), and anything else is a local
// path or the scp-like "user@host:path" of ssh.
bool url_transport_allowed(std::string_view url);

// The URL trimmed; `message` when it is then empty or begins with "-" (Git would read it as
// an option), kTransportRefusal when its transport is not allowed.
Result<std::string> checked_remote_url(std::string_view url, std::string_view message);

// True for a URL that can be handed a stored sign-in: no control character, no "\" and at
// most one "@" before the host, so no parser reads another host than Git does.
bool url_is_plain_for_credentials(std::string_view url);

}  // namespace tw::git
