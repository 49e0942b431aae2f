#include "background/memory_only.h"

#include <atomic>
#include <cstdio>

namespace tw {
namespace {
thread_local int t_memory_only_depth = 0;
std::atomic<std::size_t> g_refusals{0};
}  // namespace

MemoryOnlyScope::MemoryOnlyScope() { ++t_memory_only_depth; }
MemoryOnlyScope::~MemoryOnlyScope() { --t_memory_only_depth; }

bool memory_only_here() { return t_memory_only_depth > 0; }

std::string blocking_refused_text(std::string_view what) {
  return std::string(what) + " no puede ejecutarse en el hilo de la ventana.";
}

bool may_block_here(std::string_view what) {
  if (!memory_only_here()) return true;
  g_refusals.fetch_add(1);
  std::fprintf(stderr, "tarnwick: refused on a thread that must not block: %.*s\n", static_cast<int>(what.size()),
               what.data());
  return false;
}

std::size_t blocking_refusals() { return g_refusals.load(); }

}  // namespace tw
