// Our own files in the application data folder: a private folder created on demand, whole
// reads, and writes that replace a file only once the new contents are safely on disk.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tw::platform {

// Creates `folder` and every missing ancestor, each new one with mode 0700. The error is
// the operating system's description.
Status ensure_private_folder(const std::string& folder);

// The folder part of a file path ("." when there is none).
std::string parent_folder(const std::string& file);

// The largest file of its own the application writes and reads back: the rebase records with
// an interactive plan (every step with its commit's whole message) are the largest by far, and
// this holds a plan of well over 100,000 steps. A longer record is never written.
inline constexpr std::size_t kLargestOwnFile = std::size_t{64} << 20;

// How a whole read takes the file at its path.
struct WholeRead {
  bool follow_link = false;  // a link at the path itself is refused when false
  std::size_t max_bytes = kLargestOwnFile;
};

// One of the application's own files: never through a link (its writes replace a link, so one
// there was put by someone else), at most kLargestOwnFile bytes.
inline constexpr WholeRead kOwnFile{};
// A file another program writes (Git's state of a rebase, a reflog; the database file SQLite
// keeps for us): links followed as that program follows them, any length.
inline constexpr WholeRead kAnyRegularFile{true, std::numeric_limits<std::size_t>::max()};

// Whole file as bytes. Only a regular file is read: a FIFO, a device (a link to /dev/zero) or
// a folder is refused at once, never waited on, and so is a file longer than `how` allows.
// The error (kind io) is the operating system's description, or says which of those it is.
Result<std::string> read_whole_file(const std::string& path, WholeRead how = kOwnFile);

// Whether the regular file at `path` (never through a link) holds exactly `bytes`. It is read
// in pieces and compared as it is read, whatever its length: a file of the user's is never
// held to kLargestOwnFile nor read into memory whole. False when it is no regular file or
// cannot be read.
bool file_holds(const std::string& path, std::string_view bytes);

// The temporary files of the two writes below are named "{path}.tmp.XXXXXX"; one left by
// an interrupted save can be recognised and removed at the next start.
inline constexpr std::string_view kTemporarySuffix = ".tmp.";

// Writes a temporary file in the same folder, flushes it to disk and renames it over `path`;
// on any failure the old file stays as it was and the temporary file is removed.
Status replace_file_atomically(const std::string& path, std::string_view contents);

// The same, but only when nothing is at `path` yet (then the error is "File exists").
Status create_file_atomically(const std::string& path, std::string_view contents);

// Writes all of `contents` to the open file `fd`, going on after an interrupted write. The
// error is the system's description.
Status write_all(int fd, std::string_view contents);

// Writes a new file (refusing one that exists, never following a link); a file that could
// not be written whole is removed again. The error is the system's description.
Status write_new_file(const std::string& path, std::string_view contents);

}  // namespace tw::platform
