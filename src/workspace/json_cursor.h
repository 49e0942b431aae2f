// A strict reader over one JSON text for the records we store ourselves. It decodes field by
// field, so a record can refuse repeated keys and name the first fault together with its
// line and column, in the words the rest of the backend uses for argument errors.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tw::workspace {

class JsonCursor {
 public:
  // With `positions` every error ends with " at line L column C".
  JsonCursor(std::string_view text, bool positions) : text_(text), positions_(positions) {}

  Err fail(const std::string& description) const;

  // Each reader skips white space before the value and consumes it whole.
  Result<std::string> read_string(std::string_view expected);
  Result<bool> read_bool(std::string_view expected);
  Result<std::uint64_t> read_unsigned(std::uint64_t max, std::string_view expected);
  // True (and the null consumed) when the next value is null.
  Result<bool> take_null();
  // An object: `field` is called with each key, the cursor on its value, and must consume it.
  Status read_object(std::string_view expected, const std::function<Status(std::string key)>& field);
  Status read_array(std::string_view expected, const std::function<Status()>& element);
  // An object with every one of `names` exactly once (other keys are skipped): `field` is
  // called with the index of each name, the cursor on its value, and must consume it.
  Status read_record(std::string_view expected, const std::vector<std::string_view>& names,
                     const std::function<Status(std::size_t index)>& field);
  Status skip_value();
  // Only white space may remain.
  Status finish();

 private:
  void skip_space();
  bool at_end() const { return at_ >= text_.size(); }
  Result<std::string> lex_string();
  // The number's text; `integral` false when it has a fraction or an exponent.
  Result<std::string> lex_number(bool& integral);
  Status expect_word(std::string_view word);
  // How the value at the cursor is named in a type error; consumes scalars.
  Result<std::string> describe_unexpected();
  Err invalid_type(std::string_view expected);
  // Consumes an opening bracket; true when the container is empty (its closing bracket
  // consumed too).
  Result<bool> open_container(char opening, char closing, std::string_view expected);
  // After an element: true when the closing bracket ends the container, false after a comma.
  Result<bool> close_or_continue(char closing, std::string_view container);

  std::string_view text_;
  bool positions_;
  std::size_t at_ = 0;
  int depth_ = 0;
};

}  // namespace tw::workspace
