// Text a program wrote for a terminal, as the terminal would leave it on the screen: what is
// shown to the user never carries the codes that move the cursor, clear a line or colour words.
#pragma once

#include <string>
#include <string_view>

namespace tw {

// `text` without terminal control sequences (ESC with its CSI, OSC or two-byte sequence) and
// without the other control characters but tab and line feed. A line rewritten in place with
// carriage returns keeps the last text written on it ("50 %\r100 %" is "100 %"); a carriage
// return before a line feed only ends the line. Bytes of 0x80 and over pass unchanged, so
// UTF-8 stays whole.
std::string terminal_text(std::string_view text);

}  // namespace tw
