#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading a text/event-stream body as it arrives.
namespace Support::ServerSentEvents {

// Cuts a byte stream that arrives in arbitrary chunks into lines. A line ends at LF, CRLF or a
// lone CR; lines are handed out without their terminators, empty lines included. A line split
// across chunks, or a CRLF split between two chunks, comes out once and whole. Not thread-safe:
// one splitter per stream.
class LineSplitter {
public:
    // The lines completed by this chunk, in order.
    std::vector<std::string> feed(std::string_view chunk);
    // The last line when the stream ended without a terminator after it; none otherwise.
    // The splitter is empty afterwards.
    std::optional<std::string> finish();

private:
    std::string pending_;
    bool afterCarriageReturn_ = false;
};

// The payload of a "data:" line: the rest of the line after "data:" with spaces and tabs
// removed at both ends. Any other line (blank lines, comments, other fields) gives none.
std::optional<std::string_view> dataPayload(std::string_view line);

} // namespace Support::ServerSentEvents
