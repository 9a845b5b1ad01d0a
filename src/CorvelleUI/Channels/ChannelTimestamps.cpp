#include "CorvelleUI/Channels/ChannelTimestamps.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace CorvelleUI {

namespace ChannelTimestamps {

namespace {

bool readNumber(std::string_view text, std::size_t at, std::size_t length, unsigned& value)
{
    if (at + length > text.size()) {
        return false;
    }
    for (std::size_t i = at; i < at + length; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    const auto result = std::from_chars(text.data() + at, text.data() + at + length, value);
    return result.ec == std::errc();
}

// "yyyy-MM-dd'T'HH:mm:ss" exactly, read as a wall-clock time in `zone`.
std::optional<Support::Date> parseLocal(std::string_view text, const Support::Calendar& zone)
{
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':'
        || text[16] != ':') {
        return std::nullopt;
    }
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readNumber(text, 0, 4, year) || !readNumber(text, 5, 2, month) || !readNumber(text, 8, 2, day)
        || !readNumber(text, 11, 2, hour) || !readNumber(text, 14, 2, minute) || !readNumber(text, 17, 2, second)) {
        return std::nullopt;
    }
    static constexpr std::array<unsigned, 12> monthDays { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12 || day < 1 || day > monthDays[month - 1] || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) {
        return std::nullopt;
    }
    return zone.date(static_cast<int>(year), month, day, hour, minute, second);
}

} // namespace

std::optional<Support::Date> parseTimestamp(std::string_view text, const Support::Calendar& localZone)
{
    if (auto date = Support::Date::parseIso8601(text)) {
        return date;
    }
    // "yyyy-MM-dd HH:mm:ssZZZZZ": a space instead of the "T".
    if (text.size() > 19 && text[10] == ' ' && text.find('.') == std::string_view::npos) {
        std::string withT(text);
        withT[10] = 'T';
        if (auto date = Support::Date::parseIso8601(withT)) {
            return date;
        }
    }
    return parseLocal(text, localZone);
}

std::optional<Support::Date> parseTimestamp(std::string_view text)
{
    return parseTimestamp(text, Support::Calendar::current());
}

std::string relativeTimeLabel(
    const std::optional<std::string>& timestamp, Support::Date now, const Support::Calendar& zone)
{
    const auto instant = timestamp ? parseTimestamp(*timestamp, zone) : std::nullopt;
    if (!instant) {
        return "now";
    }
    const auto seconds = now.secondsSince(*instant);
    if (seconds < 60) {
        return "now";
    }
    if (seconds < 3600) {
        return std::to_string(static_cast<long long>(seconds / 60)) + "m";
    }
    if (seconds < 86400) {
        return std::to_string(static_cast<long long>(seconds / 3600)) + "h";
    }
    if (seconds < 604800) {
        return std::to_string(static_cast<long long>(seconds / 86400)) + "d";
    }
    static constexpr std::array<const char*, 12> months {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"
    };
    const auto fields = zone.fields(*instant);
    return std::string(months[fields.month - 1]) + " " + std::to_string(fields.day);
}

} // namespace ChannelTimestamps

std::optional<Support::Date> ParsedTimestamps::instant(const std::optional<std::string>& text)
{
    if (!text) {
        return std::nullopt;
    }
    const auto found = parsed_.find(*text);
    if (found != parsed_.end()) {
        return found->second;
    }
    const auto parsed = ChannelTimestamps::parseTimestamp(*text);
    parsed_.emplace(*text, parsed);
    return parsed;
}

int countUnseenMentions(const std::vector<ChannelsKit::ChannelMessage>& messages,
    const std::optional<std::string>& marker, const std::optional<std::string>& userID, ParsedTimestamps& times)
{
    if (!userID) {
        return 0;
    }
    std::vector<std::optional<Support::Date>> instants;
    instants.reserve(messages.size());
    for (const auto& message : messages) {
        instants.push_back(times.instant(message.createdAt));
    }
    return countUnseenMentions(messages, instants, times.instant(marker), *userID);
}

int countUnseenMentions(const std::vector<ChannelsKit::ChannelMessage>& messages,
    const std::vector<std::optional<Support::Date>>& instants, const std::optional<Support::Date>& marker,
    const std::string& userID)
{
    int count = 0;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto& message = messages[i];
        if (marker && (i >= instants.size() || !instants[i] || *instants[i] <= *marker)) {
            continue;
        }
        if (message.authorKind == "zibbo" || message.userID == userID) {
            continue;
        }
        if (std::find(message.mentions.begin(), message.mentions.end(), userID) != message.mentions.end()) {
            ++count;
        }
    }
    return count;
}

std::optional<std::string> newestCreatedAt(
    const std::vector<ChannelsKit::ChannelMessage>& messages, ParsedTimestamps& times)
{
    std::optional<std::string> newest;
    Support::Date newestInstant = Support::Date::earliest();
    for (const auto& message : messages) {
        if (!message.createdAt) {
            continue;
        }
        const auto instant = times.instant(message.createdAt).value_or(Support::Date::earliest());
        if (!newest || instant > newestInstant) {
            newest = message.createdAt;
            newestInstant = instant;
        }
    }
    return newest;
}

} // namespace CorvelleUI
