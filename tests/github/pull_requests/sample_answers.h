// GitHub objects as the REST API sends them, for the pull-request tests: a pull request, a
// review comment, a conversation comment and a check run, each numbered, with helpers that
// change or drop keys.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "core/json.h"

namespace tw::github::samples {

// As GitHub's text would read back: a non-negative number is unsigned, as the strict reader
// expects, whatever type the test wrote it with.
inline Json as_read(const Json& value) { return Json::parse(value.dump()); }

inline Json pull_request(std::uint64_t number) {
  const std::string n = std::to_string(number);
  return as_read(Json{{"url", "https://api.github.com/repos/ana/demo/pulls/" + n},
                      {"id", 1000 + number},
                      {"number", number},
                      {"state", "open"},
                      {"locked", false},
                      {"title", "Arreglo " + n},
                      {"user", {{"login", "ana"}, {"id", 1}, {"type", "User"}}},
                      {"body", "Cuerpo\nde " + n},
                      {"draft", true},
                      {"merged_at", nullptr},
                      {"html_url", "https://github.com/ana/demo/pull/" + n},
                      {"created_at", "2026-01-02T03:04:05Z"},
                      {"updated_at", "2026-01-03T03:04:05Z"},
                      {"labels", Json::array()},
                      {"comments", 3},
                      {"review_comments", 4},
                      {"head", {{"label", "ana:feature/" + n}, {"ref", "feature/" + n}, {"sha", "aaaa" + n}}},
                      {"base", {{"label", "ana:main"}, {"ref", "main"}, {"sha", "bbbb" + n}}}});
}

inline Json review_comment(std::uint64_t id) {
  const std::string n = std::to_string(id);
  return as_read(Json{{"id", id},
                      {"user", {{"login", "rosa"}}},
                      {"body", "Revisa " + n},
                      {"created_at", "2026-03-01T10:00:" + std::string(id < 10 ? "0" : "") + n + "Z"},
                      {"html_url", "https://github.com/ana/demo/pull/1#discussion_r" + n},
                      {"path", "src/main.cpp"},
                      {"line", id},
                      {"diff_hunk", "@@ -1 +1 @@"}});
}

inline Json issue_comment(std::uint64_t id) {
  const std::string n = std::to_string(id);
  return as_read(Json{{"id", id},
                      {"user", {{"login", "rosa"}}},
                      {"body", "Opino " + n},
                      {"created_at", "2026-03-01T10:00:" + std::string(id < 10 ? "0" : "") + n + "Z"},
                      {"html_url", "https://github.com/ana/demo/pull/1#issuecomment-" + n}});
}

inline Json check_run(std::uint64_t id) {
  const std::string n = std::to_string(id);
  return as_read(Json{{"id", id},
                      {"name", "build " + n},
                      {"head_sha", std::string(40, 'a')},
                      {"status", "completed"},
                      {"conclusion", "success"},
                      {"html_url", "https://github.com/ana/demo/runs/" + n},
                      {"started_at", "2026-04-01T00:00:0" + n + "Z"},
                      {"completed_at", "2026-04-01T00:10:0" + n + "Z"}});
}

// The object with these keys set (added when new).
inline Json with(Json object, std::initializer_list<std::pair<const char*, Json>> changes) {
  for (const auto& [key, value] : changes) object[key] = value;
  return as_read(object);
}

// The object without these keys.
inline Json without(Json object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) object.erase(key);
  return object;
}

}  // namespace tw::github::samples
