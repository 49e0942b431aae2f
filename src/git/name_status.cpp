#include "git/name_status.h"

#include "core/text.h"
#include "git/quoted_path.h"

namespace tw::git {

std::optional<ChangedFile> parse_name_status_line(std::string_view line) {
  auto pieces = split(line, '\t');
  std::string_view status = trim_view(pieces[0]);
  std::vector<std::string_view> paths;
  for (std::size_t i = 1; i < pieces.size(); ++i)
    if (!pieces[i].empty()) paths.push_back(pieces[i]);
  if (status.empty() || paths.empty()) return std::nullopt;
  ChangedFile file;
  file.path = unquote_git_path(paths.back());
  if (status.front() == 'R' || status.front() == 'C')
    file.old_path = unquote_git_path(paths.size() >= 2 ? paths[paths.size() - 2] : paths.back());
  file.status = std::string(1, status.front());
  return file;
}

std::vector<ChangedFile> parse_name_status(std::string_view text) {
  std::vector<ChangedFile> files;
  for (std::string_view line : split_lines(text))
    if (auto file = parse_name_status_line(line)) files.push_back(std::move(*file));
  return files;
}

Json to_json(const ChangedFile& file) {
  Json out = Json::object();
  out["path"] = file.path;
  out["oldPath"] = optional_json(file.old_path);
  out["status"] = file.status;
  return out;
}

Json to_json(const std::vector<ChangedFile>& files) {
  Json out = Json::array();
  for (const auto& file : files) out.push_back(to_json(file));
  return out;
}

}  // namespace tw::git
