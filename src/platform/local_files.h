// Our own files in the application data folder: a private folder created on demand, whole
// reads, and writes that replace a file only once the new contents are safely on disk.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace tw::platform {

// Creates `folder` and every missing ancestor, each new one with mode 0700. The error is
// the operating system's description.
Status ensure_private_folder(const std::string& folder);

// The folder part of a file path ("." when there is none).
std::string parent_folder(const std::string& file);

// Whole file as bytes; the error is the operating system's description.
Result<std::string> read_whole_file(const std::string& path);

// The temporary files of the two writes below are named "{path}.tmp.XXXXXX"; one left by
// an interrupted save can be recognised and removed at the next start.
inline constexpr std::string_view kTemporarySuffix = ".tmp.";

// Writes a temporary file in the same folder, flushes it to disk and renames it over `path`;
// on any failure the old file stays as it was and the temporary file is removed.
Status replace_file_atomically(const std::string& path, std::string_view contents);

// The same, but only when nothing is at `path` yet (then the error is "File exists").
Status create_file_atomically(const std::string& path, std::string_view contents);

// Writes a new file (refusing one that exists, never following a link); a file that could
// not be written whole is removed again. The error is the system's description.
Status write_new_file(const std::string& path, std::string_view contents);

}  // namespace tw::platform
