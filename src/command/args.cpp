/*
 * Holds a command's decoded arguments and hands them out by key and type. Plain values, resolved
 * repository roots and repositories that may be gone sit in three separate lists, so a key set in
 * one is not found through the accessors of another. Keys are kept as views, so their text must
 * outlive the object.
 */
#include <fmt/format.h>

#include "command/command.h"

namespace tw {

// Appends without replacing: if a key is set twice, lookups return the first value.
void Args::set(std::string_view key, ArgValue value) { values_.emplace_back(key, std::move(value)); }

// The value of a declared key as T; nullptr for an optional key without a value.
template <class T>
const T* Args::find(std::string_view key, bool optional) const {
  // The stored type must be exactly T. An empty value gives nullptr only when `optional` is true;
  // otherwise it throws like a wrong type, which is why `str`, `uint` and `json` can dereference
  // the result unchecked.
  for (const auto& [k, v] : values_) {
    if (k != key) continue;
    if (const T* value = std::get_if<T>(&v)) return value;
    if (optional && std::holds_alternative<std::monostate>(v)) return nullptr;
    throw ArgumentMisread(fmt::format("reads the argument `{}` as another type than its row declares", key));
  }
  throw ArgumentMisread(fmt::format("reads the argument `{}`, which its row does not declare", key));
}

const std::string& Args::str(std::string_view key) const { return *find<std::string>(key, false); }

std::optional<std::string> Args::opt_str(std::string_view key) const {
  const std::string* value = find<std::string>(key, true);
  if (value == nullptr) return std::nullopt;
  return *value;
}

bool Args::flag(std::string_view key) const { return opt_flag(key).value_or(false); }

std::optional<bool> Args::opt_flag(std::string_view key) const {
  const bool* value = find<bool>(key, true);
  if (value == nullptr) return std::nullopt;
  return *value;
}

std::uint64_t Args::uint(std::string_view key) const { return *find<std::uint64_t>(key, false); }

std::optional<std::uint64_t> Args::opt_uint(std::string_view key) const {
  const std::uint64_t* value = find<std::uint64_t>(key, true);
  if (value == nullptr) return std::nullopt;
  return *value;
}

const Json& Args::json(std::string_view key) const { return *find<Json>(key, false); }

const Args::GoneRepository* Args::gone_repository(std::string_view key) const {
  for (const GoneRepository& gone : gone_) {
    if (gone.key != key) continue;
    // The first request runs the resolver and keeps its result, failures included, so later reads
    // of the key agree and do not run it again. The field is mutable because this happens in const
    // accessors.
    if (!gone.resolved) gone.resolved = gone.resolve();
    return &gone;
  }
  return nullptr;
}

const std::string& Args::repo(std::string_view key) const {
  for (const auto& [k, root] : roots_)
    if (k == key) return root;
  // `*gone->resolved` is the Result inside the optional, so the condition tests whether resolving
  // succeeded, not whether it was tried. The reason for a failure is dropped here; `resolved_repo`
  // returns it.
  if (const GoneRepository* gone = gone_repository(key))
    return *gone->resolved ? gone->resolved->value() : gone->folder;
  throw ArgumentMisread(fmt::format("reads the argument `{}` as a repository, which its row does not declare", key));
}

Result<std::string> Args::resolved_repo(std::string_view key) const {
  if (const GoneRepository* gone = gone_repository(key)) return *gone->resolved;
  throw ArgumentMisread(
      fmt::format("reads the argument `{}` as a repository that may be gone, which its row does not declare", key));
}

void Args::set_root(std::string_view key, std::string root) { roots_.emplace_back(key, std::move(root)); }

void Args::set_gone_repository(std::string_view key, RepositoryResolver resolve, std::string folder) {
  // Starts with no result, which marks the repository as not yet resolved.
  gone_.push_back({key, std::move(resolve), std::move(folder), std::nullopt});
}

}  // namespace tw
