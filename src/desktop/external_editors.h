// The code editors installed on this computer, found by their launchers: a sorted list
// without duplicates. Detection looks only at files and never fails.
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "platform/editor_search.h"

namespace tw::desktop {

struct ExternalEditor {
  std::string id;    // "{kind id}:{path}"
  std::string name;  // the kind's label
  std::string path;  // the launcher, absolute, as found
};

// Turns search candidates into the answer: each file once (the first candidate reaching it
// wins), sorted by name, then path, byte by byte.
std::vector<ExternalEditor> external_editors_from(const std::vector<platform::EditorCandidate>& candidates);

// Searches the places of this process's environment.
std::vector<ExternalEditor> detect_external_editors();

Json to_json(const std::vector<ExternalEditor>& editors);

}  // namespace tw::desktop
