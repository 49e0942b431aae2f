// Arguments that name a folder on disk (a repository or the destination of a new one) must
// be absolute: a relative one would resolve against whatever folder the process stands in.
// The dispatcher checks them while decoding, so no command body sees a relative path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tw {

// The refusal of a repository folder that is not an absolute path.
inline constexpr std::string_view kRepositoryPathRefusal =
    "La carpeta del repositorio debe indicarse con una ruta absoluta.";

// Whether the text is an absolute POSIX path.
bool is_absolute_path(std::string_view text);

// Why this command refuses this value of this argument, or nothing when it takes it (an
// argument that names no folder, an absolute path, or a blank value the command itself
// answers with its own message).
std::optional<std::string> path_argument_error(std::string_view command, std::string_view key, std::string_view value);

// A destination folder as an absolute path: a leading "~/" (or "~" alone) stands for the
// user's home folder, and a relative path is taken from the process's working folder, so
// every later check looks at the folder that will really be used. Used for clone targets.
Result<std::string> absolute_destination(std::string_view destination);

}  // namespace tw
