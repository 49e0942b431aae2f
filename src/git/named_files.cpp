#include "git/named_files.h"

namespace tw::git {

std::string named_files(const std::vector<std::string>& paths) {
  std::string out;
  for (std::size_t i = 0; i < paths.size() && i < kNamedFiles; ++i) out += (i ? ", «" : "«") + paths[i] + "»";
  if (paths.size() > kNamedFiles) out += " y " + std::to_string(paths.size() - kNamedFiles) + " más";
  return out;
}

}  // namespace tw::git
