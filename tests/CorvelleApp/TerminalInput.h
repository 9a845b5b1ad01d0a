#pragma once

#include <string>
#include <string_view>

namespace CorvelleAppTests {

// What a terminal passed to the program inside it, read from the bytes that program logged. A
// paste arrives between ESC [ 200 ~ and ESC [ 201 ~ (the program asked for bracketed paste); the
// terminal sends a line break in it as CR. Outside a paste a CR or LF byte is a typed Return.
struct TerminalInput {
    std::string text; // every line break as "\n", paste markers removed
    int bareLineBreaks = 0; // CR or LF bytes outside a paste: Return keys
    int pastes = 0;
    int pastedLineBreaks = 0;
};
TerminalInput decodeTerminalInput(std::string_view bytes);

// Bytes with control characters written out (\r, \n, \e, \xNN), for failure messages.
std::string visible(std::string_view bytes);

} // namespace CorvelleAppTests
