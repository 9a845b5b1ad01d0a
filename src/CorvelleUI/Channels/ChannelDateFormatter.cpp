#include "CorvelleUI/Channels/ChannelDateFormatter.h"

#include <array>
#include <charconv>

namespace CorvelleUI {

namespace {

constexpr std::array<std::string_view, 12> channelDateFormatterMonths
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

std::string channelDateFormatterPadded(unsigned value, std::size_t width)
{
    auto text = std::to_string(value);
    if (text.size() < width) {
        text.insert(0, width - text.size(), '0');
    }
    return text;
}

// Reads `minDigits` to `maxDigits` ASCII digits at `at`.
std::optional<unsigned> channelDateFormatterDigits(
    std::string_view text, std::size_t& at, std::size_t minDigits, std::size_t maxDigits)
{
    std::size_t end = at;
    while (end < text.size() && end - at < maxDigits && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    if (end - at < minDigits) {
        return std::nullopt;
    }
    unsigned value = 0;
    std::from_chars(text.data() + at, text.data() + end, value);
    at = end;
    return value;
}

} // namespace

ChannelDateFormatter::ChannelDateFormatter(std::string_view pattern, Support::Calendar calendar)
    : pattern_(pattern)
    , calendar_(calendar)
{
    std::size_t at = 0;
    const auto run = [&](char letter) {
        std::size_t length = 0;
        while (at + length < pattern.size() && pattern[at + length] == letter) {
            ++length;
        }
        return length;
    };
    while (at < pattern.size()) {
        const char letter = pattern[at];
        std::size_t length = letter == 'y' || letter == 'M' || letter == 'd' ? run(letter) : 0;
        Field field = Field::literal;
        if (letter == 'y' && length == 4) {
            field = Field::year;
        } else if (letter == 'M' && length == 3) {
            field = Field::monthName;
        } else if (letter == 'M' && length == 2) {
            field = Field::month2;
        } else if (letter == 'M' && length == 1) {
            field = Field::month;
        } else if (letter == 'd' && length == 2) {
            field = Field::day2;
        } else if (letter == 'd' && length == 1) {
            field = Field::day;
        }
        if (field == Field::literal) {
            length = length == 0 ? 1 : length;
            if (!pieces_.empty() && pieces_.back().field == Field::literal) {
                pieces_.back().text.append(pattern.substr(at, length));
            } else {
                pieces_.push_back({ Field::literal, std::string(pattern.substr(at, length)) });
            }
        } else {
            pieces_.push_back({ field, {} });
        }
        at += length;
    }
}

std::string ChannelDateFormatter::format(Support::Date date) const
{
    const auto fields = calendar_.fields(date);
    std::string text;
    for (const auto& piece : pieces_) {
        switch (piece.field) {
        case Field::literal:
            text += piece.text;
            break;
        case Field::year:
            text += channelDateFormatterPadded(static_cast<unsigned>(fields.year), 4);
            break;
        case Field::monthName:
            text += channelDateFormatterMonths[(fields.month + 11) % 12];
            break;
        case Field::month2:
            text += channelDateFormatterPadded(fields.month, 2);
            break;
        case Field::month:
            text += std::to_string(fields.month);
            break;
        case Field::day2:
            text += channelDateFormatterPadded(fields.day, 2);
            break;
        case Field::day:
            text += std::to_string(fields.day);
            break;
        }
    }
    return text;
}

std::optional<Support::Date> ChannelDateFormatter::parse(std::string_view text) const
{
    std::optional<unsigned> year;
    std::optional<unsigned> month;
    std::optional<unsigned> day;
    std::size_t at = 0;
    for (const auto& piece : pieces_) {
        switch (piece.field) {
        case Field::literal:
            if (text.substr(at, piece.text.size()) != piece.text) {
                return std::nullopt;
            }
            at += piece.text.size();
            break;
        case Field::year:
            year = channelDateFormatterDigits(text, at, 4, 4);
            if (!year) {
                return std::nullopt;
            }
            break;
        case Field::monthName: {
            const auto name = text.substr(at, 3);
            for (std::size_t i = 0; i < channelDateFormatterMonths.size(); ++i) {
                if (name == channelDateFormatterMonths[i]) {
                    month = static_cast<unsigned>(i + 1);
                }
            }
            if (!month) {
                return std::nullopt;
            }
            at += 3;
            break;
        }
        case Field::month2:
        case Field::month:
            month = channelDateFormatterDigits(text, at, piece.field == Field::month2 ? 2 : 1, 2);
            if (!month) {
                return std::nullopt;
            }
            break;
        case Field::day2:
        case Field::day:
            day = channelDateFormatterDigits(text, at, piece.field == Field::day2 ? 2 : 1, 2);
            if (!day) {
                return std::nullopt;
            }
            break;
        }
    }
    if (at != text.size() || !year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
        return std::nullopt;
    }
    const auto date = calendar_.date(static_cast<int>(*year), *month, *day);
    const auto fields = calendar_.fields(date);
    // A day the month lacks rolls into the next month: that is no day at all.
    if (fields.month != *month || fields.day != *day) {
        return std::nullopt;
    }
    return calendar_.startOfDay(date);
}

} // namespace CorvelleUI
