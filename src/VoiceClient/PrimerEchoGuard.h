#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VoiceClient {

// Removes an echo of the transcription prompt (the primer) from a final transcript: the prompt
// repeated, wholly or in part, at the start or at the end of the text, or a text made of nothing
// but a piece of it. Pure functions over text; no state.
class PrimerEchoGuard {
public:
    PrimerEchoGuard() = delete;

    // One word of a text: a maximal run of user-perceived characters that are letters or
    // numbers. `start` and `end` are byte offsets into the text.
    struct Tok {
        std::string norm; // lower-cased
        std::size_t start = 0;
        std::size_t end = 0;

        bool operator==(const Tok&) const = default;
    };

    // The text without its echo; none when nothing alphanumeric would remain (the caller uses
    // the empty text then). Without a primer, or when either side has no word, the text is
    // returned unchanged.
    static std::optional<std::string> strip(std::string_view text, const std::optional<std::string>& primer);

    static std::vector<Tok> tokens(std::string_view text);
    // The longest run of text tokens from position `i` that continues a run of primer norms,
    // starting at any primer position whose norm equals token `i`'s.
    static std::size_t longestRun(std::size_t i, const std::vector<Tok>& text, const std::vector<std::string>& primer);
    // The text with the byte ranges removed (each with the separators that follow it), trimmed.
    static std::string removingSpans(
        const std::vector<std::pair<std::size_t, std::size_t>>& spans, std::string_view text);
    static bool hasAlphanumeric(std::string_view text);
};

} // namespace VoiceClient
