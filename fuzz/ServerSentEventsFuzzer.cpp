// The event-stream line splitter with chunk boundaries the input chooses: however a stream is
// cut, it yields the same lines as a plain reading of the whole, and every "data:" payload is
// the trimmed rest of its line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "Support/ServerSentEvents.h"

using Support::ServerSentEvents::LineSplitter;

namespace {

// The lines of a whole stream: ended by LF, CRLF or a lone CR; a last line without terminator
// comes out at the end, and so does nothing when the stream ends right after a terminator.
std::vector<std::string> referenceLines(std::string_view stream)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        const char c = stream[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < stream.size() && stream[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

void checkPayload(std::string_view line)
{
    const auto payload = Support::ServerSentEvents::dataPayload(line);
    if (!payload)
        return;
    Fuzz::check(line.starts_with("data:"), "a payload from a line that is no data line");
    auto rest = line.substr(5);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    Fuzz::check(*payload == rest, "the payload is not the trimmed rest of the line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first bytes choose the chunk lengths (0 included), the rest is the stream.
    Fuzz::Reader input(Fuzz::bytes(data, size));
    const std::size_t cuts = input.byte() % 16;
    std::vector<std::size_t> lengths;
    for (std::size_t i = 0; i < cuts; ++i)
        lengths.push_back(input.byte() % 24);
    const std::string_view stream = input.rest();

    LineSplitter splitter;
    std::vector<std::string> lines;
    std::size_t offset = 0;
    std::size_t offsetAtCycle = 0;
    for (std::size_t i = 0; offset < stream.size(); ++i) {
        std::size_t length = lengths.empty() ? stream.size() : lengths[i % lengths.size()];
        if (!lengths.empty() && i % lengths.size() == 0) {
            // A whole round of empty chunks: the rest comes in one piece.
            if (i > 0 && offset == offsetAtCycle)
                length = stream.size();
            offsetAtCycle = offset;
        }
        const auto chunk = stream.substr(offset, length);
        offset += chunk.size();
        for (auto& line : splitter.feed(chunk))
            lines.push_back(std::move(line));
    }
    if (auto last = splitter.finish())
        lines.push_back(std::move(*last));
    Fuzz::check(!splitter.finish().has_value(), "the splitter kept a line after finishing");

    Fuzz::check(lines == referenceLines(stream), "the lines depend on where the stream was cut");
    for (const auto& line : lines) {
        Fuzz::check(line.find_first_of("\r\n") == std::string::npos, "a line holds a terminator");
        checkPayload(line);
    }
    return 0;
}
