#include "desktop/external_editors.h"

#include <stdlib.h>

#include <algorithm>
#include <set>
#include <utility>

#include "core/text.h"

namespace tw::desktop {
namespace {

// Two launchers are one editor when they are the same file started under the same name. The
// name counts because some launchers are links to one program that looks at the name it was
// started with (snap's /snap/bin/* all lead to /usr/bin/snap).
std::string duplicate_key(const std::string& path) {
  std::string key = path;
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    key = real;
    ::free(real);
  }
  return key + '\n' + path.substr(path.rfind('/') + 1);
}

}  // namespace

std::vector<ExternalEditor> external_editors_from(const std::vector<platform::EditorCandidate>& candidates) {
  std::vector<ExternalEditor> editors;
  std::set<std::string> seen;
  for (const platform::EditorCandidate& candidate : candidates) {
    if (!seen.insert(duplicate_key(candidate.path)).second) continue;
    const std::string path = decode_utf8_lossy(candidate.path);
    editors.push_back({std::string(candidate.kind->id) + ":" + path, std::string(candidate.kind->label), path});
  }
  std::stable_sort(editors.begin(), editors.end(), [](const ExternalEditor& a, const ExternalEditor& b) {
    return std::tie(a.name, a.path) < std::tie(b.name, b.path);
  });
  return editors;
}

std::vector<ExternalEditor> detect_external_editors() {
  return external_editors_from(platform::editor_candidates(platform::editor_search_places()));
}

Json to_json(const std::vector<ExternalEditor>& editors) {
  Json out = Json::array();
  for (const ExternalEditor& editor : editors) {
    Json item = Json::object();
    item["id"] = editor.id;
    item["name"] = editor.name;
    item["path"] = editor.path;
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace tw::desktop
