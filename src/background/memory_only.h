// Code that must not block: what the dispatcher runs where a call arrives (for a window, the
// GTK main thread) may read and change the application's memory, never run Git, reach the
// network or walk a folder tree. While a MemoryOnlyScope lives on a thread, the places that
// would block there (the Git runner, the watcher's walk) refuse with blocking_refused_text,
// note the refusal and say so on standard error, so a misplaced command fails in every
// build and every test instead of freezing the window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

class MemoryOnlyScope {
 public:
  MemoryOnlyScope();
  ~MemoryOnlyScope();
  MemoryOnlyScope(const MemoryOnlyScope&) = delete;
  MemoryOnlyScope& operator=(const MemoryOnlyScope&) = delete;
};

// True inside a MemoryOnlyScope of this thread.
bool memory_only_here();

// The refusal's message for `what` ("Git", "la observación de la carpeta").
std::string blocking_refused_text(std::string_view what);

// Checks a blocking step: true when it may go on; false inside a MemoryOnlyScope, after the
// refusal was noted.
bool may_block_here(std::string_view what);

// How many blocking steps were refused since the process started.
std::size_t blocking_refusals();

}  // namespace tw
