// Git's --name-status file lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace tw::git {

struct ChangedFile {
  std::string path;                     // after the change
  std::optional<std::string> old_path;  // before a rename or copy
  std::string status;                   // Git's one-letter code
};

// One line: "M<TAB>path" or "R100<TAB>old<TAB>new". Quoted paths are C-unquoted.
std::optional<ChangedFile> parse_name_status_line(std::string_view line);
std::vector<ChangedFile> parse_name_status(std::string_view text);

Json to_json(const ChangedFile& file);
Json to_json(const std::vector<ChangedFile>& files);

}  // namespace tw::git
