#include <cstdlib>

#include "command/command.h"

namespace tw {

void Args::set(std::string_view key, ArgValue value) { values_.emplace_back(key, std::move(value)); }

const ArgValue& Args::find(std::string_view key) const {
  for (const auto& [k, v] : values_)
    if (k == key) return v;
  // A body asking for a key its row does not declare is a programming error.
  std::abort();
}

const std::string& Args::str(std::string_view key) const { return std::get<std::string>(find(key)); }

std::optional<std::string> Args::opt_str(std::string_view key) const {
  const ArgValue& v = find(key);
  if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
  return std::get<std::string>(v);
}

bool Args::flag(std::string_view key) const { return std::get<bool>(find(key)); }

std::uint64_t Args::uint(std::string_view key) const { return std::get<std::uint64_t>(find(key)); }

std::optional<std::uint64_t> Args::opt_uint(std::string_view key) const {
  const ArgValue& v = find(key);
  if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
  return std::get<std::uint64_t>(v);
}

const Json& Args::json(std::string_view key) const { return std::get<Json>(find(key)); }

const std::string& Args::repo(std::string_view key) const {
  for (const auto& [k, root] : roots_)
    if (k == key) return root;
  // A body asking for a root its row does not declare as a repository is a programming error.
  std::abort();
}

void Args::set_root(std::string_view key, std::string root) { roots_.emplace_back(key, std::move(root)); }

}  // namespace tw
