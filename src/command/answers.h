// How command bodies turn their results into answers: nothing, a text, a record written by its
// `to_json`, or a list of such records.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tw {

inline Result<Json> null_answer(const Status& status) {
  if (!status) return status.err();
  return Json(nullptr);
}

inline Result<Json> text_answer(Result<std::string> text) {
  if (!text) return text.err();
  return Json(std::move(text).value());
}

template <class T>
Result<Json> record_answer(const Result<T>& record) {
  if (!record) return record.err();
  return to_json(record.value());
}

template <class T>
Result<Json> list_answer(const Result<std::vector<T>>& items) {
  if (!items) return items.err();
  Json out = Json::array();
  for (const T& item : items.value()) out.push_back(to_json(item));
  return out;
}

}  // namespace tw
