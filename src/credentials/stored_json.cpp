/*
 * Parsing and field access are two stages: the text becomes a JSON object or is refused as a
 * whole, then StoredFields reads typed values from it. The field readers return a fallback on bad
 * input and clear a shared flag that is never set again. A caller can therefore read all its
 * fields in a row and test ok() once at the end.
 */
#include "credentials/stored_json.h"

#include <set>

namespace tw::credentials {

std::optional<Json> parse_stored_object(std::string_view text) {
  // One set of keys per object still open, innermost last. {"a":1,"b":{"a":2}} passes because the
  // two "a" keys land in different sets, while {"a":1,"a":2} fails on the second insert.
  std::vector<std::set<std::string>> open_objects;
  bool repeated = false;
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) {
      open_objects.emplace_back();
    } else if (event == Json::parse_event_t::object_end) {
      if (!open_objects.empty()) open_objects.pop_back();
    } else if (event == Json::parse_event_t::key && !open_objects.empty()) {
      if (!open_objects.back().insert(parsed.get<std::string>()).second) repeated = true;
    }
    // Keeps every element; repeats are only noted here and refused after the parse, since the
    // finished value no longer shows them.
    return true;
  };
  Json value = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  if (repeated || value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

const Json* StoredFields::find(const char* key, bool required) {
  auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) {
    if (required) ok_ = false;
    return nullptr;
  }
  // Points into the object given to the constructor, which must outlive this reader.
  return &*it;
}

std::optional<std::string> StoredFields::text(const char* key, bool required) {
  const Json* value = find(key, required);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) {
    ok_ = false;
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<std::uint64_t> StoredFields::u64(const char* key, bool required) {
  const Json* value = find(key, required);
  if (value == nullptr) return std::nullopt;
  // The parser stores 5 as unsigned, but -5 as signed and 5.0 as floating point, so those two fail
  // here.
  if (!value->is_number_unsigned()) {
    ok_ = false;
    return std::nullopt;
  }
  return value->get<std::uint64_t>();
}

std::vector<std::string> StoredFields::texts(const char* key) {
  std::vector<std::string> out;
  const Json* value = find(key, false);
  if (value == nullptr) return out;
  if (!value->is_array()) {
    ok_ = false;
    return out;
  }
  for (const Json& item : *value) {
    if (!item.is_string()) {
      ok_ = false;
      // Drops the texts gathered so far, so a bad list never comes back half filled.
      return {};
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

bool StoredFields::boolean(const char* key) {
  const Json* value = find(key, true);
  // False also stands for a missing or mistyped value; only ok() tells these from a stored false.
  if (value == nullptr) return false;
  if (!value->is_boolean()) {
    ok_ = false;
    return false;
  }
  return value->get<bool>();
}

}  // namespace tw::credentials
