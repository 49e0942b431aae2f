// Giving the heap memory the process freed back to the system once a burst of work is over.
#pragma once

namespace tw {

// After `delay_seconds` on the main loop, returns the free pages the allocator still holds
// (in every arena, not only at the heap's end) to the system, and the pages of compressed
// interface files that serving the pages read. Called after the start-up
// window is gone, when what it and the main page's loading held has been freed.
void release_free_memory_after(unsigned delay_seconds);

}  // namespace tw
