#include "TerminalInput.h"

#include <cstdio>

namespace CorvelleAppTests {

TerminalInput decodeTerminalInput(std::string_view bytes)
{
    static constexpr std::string_view pasteStart = "\x1b[200~";
    static constexpr std::string_view pasteEnd = "\x1b[201~";
    TerminalInput input;
    bool inPaste = false;
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes.substr(at).starts_with(pasteStart)) {
            inPaste = true;
            ++input.pastes;
            at += pasteStart.size();
            continue;
        }
        if (bytes.substr(at).starts_with(pasteEnd)) {
            inPaste = false;
            at += pasteEnd.size();
            continue;
        }
        const char byte = bytes[at];
        if (byte == '\r' || byte == '\n') {
            // CR LF is one line break.
            const bool pair = byte == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n';
            if (inPaste) {
                ++input.pastedLineBreaks;
            } else {
                ++input.bareLineBreaks;
            }
            input.text += '\n';
            at += pair ? 2 : 1;
            continue;
        }
        input.text += byte;
        ++at;
    }
    return input;
}

std::string visible(std::string_view bytes)
{
    std::string shown;
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '\r') {
            shown += "\\r";
        } else if (byte == '\n') {
            shown += "\\n";
        } else if (code == 0x1b) {
            shown += "\\e";
        } else if (code < 0x20 || code == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
            shown += escaped;
        } else {
            shown += byte;
        }
    }
    return shown;
}

} // namespace CorvelleAppTests
