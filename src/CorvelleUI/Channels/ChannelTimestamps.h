#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ChannelsKit/ChannelRows.h"
#include "Support/Date.h"

namespace CorvelleUI {

// The chat's timestamp rules. Pure; any thread.
namespace ChannelTimestamps {

// An internet date-time with or without fractions, "yyyy-MM-dd HH:mm:ss" with a zone, or
// "yyyy-MM-dd'T'HH:mm:ss" in `localZone`; none when nothing parses.
std::optional<Support::Date> parseTimestamp(std::string_view text, const Support::Calendar& localZone);
std::optional<Support::Date> parseTimestamp(std::string_view text);

// "now", "5m", "3h", "6d", else "MMM d" in `zone`.
std::string relativeTimeLabel(
    const std::optional<std::string>& timestamp, Support::Date now, const Support::Calendar& zone);

} // namespace ChannelTimestamps

// Each message's instant, parsed once per distinct text: a recount at every live message reads
// the cache, not the parser.
class ParsedTimestamps {
public:
    // None for no text or an unparsable one.
    std::optional<Support::Date> instant(const std::optional<std::string>& text);
    std::size_t parsedCount() const { return parsed_.size(); }

private:
    std::unordered_map<std::string, std::optional<Support::Date>> parsed_;
};

// Mentions of `userID` by others (not the companion) newer than `marker`. A marker that is none
// or does not parse counts every such mention; with a parsable one a message counts only when
// its own instant is strictly later.
int countUnseenMentions(const std::vector<ChannelsKit::ChannelMessage>& messages,
    const std::optional<std::string>& marker, const std::optional<std::string>& userID, ParsedTimestamps& times);

// The same over instants parsed beforehand, one per message; `marker` already parsed (none when
// there is no marker or it does not parse).
int countUnseenMentions(const std::vector<ChannelsKit::ChannelMessage>& messages,
    const std::vector<std::optional<Support::Date>>& instants, const std::optional<Support::Date>& marker,
    const std::string& userID);

// The newest `createdAt` of the messages (unparsable texts count as the distant past; of equal
// instants the first wins); none when no message has one.
std::optional<std::string> newestCreatedAt(
    const std::vector<ChannelsKit::ChannelMessage>& messages, ParsedTimestamps& times);

} // namespace CorvelleUI
