#include <Support/ServerSentEvents.h>

namespace Support::ServerSentEvents {

std::vector<std::string> LineSplitter::feed(std::string_view chunk)
{
    std::vector<std::string> lines;
    for (char c : chunk) {
        if (afterCarriageReturn_) {
            afterCarriageReturn_ = false;
            // The LF of a CRLF whose CR ended the previous line.
            if (c == '\n') {
                continue;
            }
        }
        if (c == '\n' || c == '\r') {
            lines.push_back(std::move(pending_));
            pending_.clear();
            afterCarriageReturn_ = c == '\r';
        } else {
            pending_ += c;
        }
    }
    return lines;
}

std::optional<std::string> LineSplitter::finish()
{
    afterCarriageReturn_ = false;
    if (pending_.empty()) {
        return std::nullopt;
    }
    std::string last = std::move(pending_);
    pending_.clear();
    return last;
}

std::optional<std::string_view> dataPayload(std::string_view line)
{
    constexpr std::string_view field = "data:";
    if (!line.starts_with(field)) {
        return std::nullopt;
    }
    std::string_view payload = line.substr(field.size());
    const auto first = payload.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return std::string_view();
    }
    const auto last = payload.find_last_not_of(" \t");
    return payload.substr(first, last - first + 1);
}

} // namespace Support::ServerSentEvents
