// Checks shared by the stored sign-ins and the tokens the sign-in broker hands out.
#pragma once

#include <string_view>

namespace tw::credentials {

// A character in U+0000-U+001F or U+007F-U+009F (the text read as UTF-8 characters).
bool contains_control_character(std::string_view text);

// 1 to 4,096 bytes, no control character; spaces and non-ASCII letters allowed.
bool is_valid_session_token(std::string_view text);

// 1 to 4,096 visible ASCII characters (0x21-0x7E) only.
bool is_valid_stored_token(std::string_view text);

// An '@' after a non-empty local part and before a non-empty rest without a second '@';
// at most 320 bytes; no white space or control character anywhere.
bool is_valid_account_email(std::string_view text);

}  // namespace tw::credentials
