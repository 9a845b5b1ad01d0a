#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/Date.h"

namespace CorvelleUI {

// Day texts in the fixed POSIX locale (English month abbreviations, ASCII digits) and the
// Gregorian calendar of one zone. Understands the fields "yyyy", "MMM", "MM", "M", "dd" and "d";
// any other character is written and expected as it stands. Made once per pattern and reused;
// immutable, so any thread may use it.
class ChannelDateFormatter {
public:
    ChannelDateFormatter(std::string_view pattern, Support::Calendar calendar);

    const std::string& pattern() const { return pattern_; }
    const Support::Calendar& calendar() const { return calendar_; }
    // The local day of `date` in the pattern.
    std::string format(Support::Date date) const;
    // The start of the local day a text in the pattern names; none when the text does not match
    // the pattern whole or names no real day ("2024-02-30").
    std::optional<Support::Date> parse(std::string_view text) const;

private:
    enum class Field { literal, year, monthName, month2, month, day2, day };
    struct Piece {
        Field field = Field::literal;
        std::string text;
    };

    std::string pattern_;
    Support::Calendar calendar_;
    std::vector<Piece> pieces_;
};

} // namespace CorvelleUI
