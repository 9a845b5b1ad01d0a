#include "Support/Date.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using Support::Calendar;
using Support::Date;

TEST(Date, SurvivesATripThroughRealSecondsAtMicrosecondResolution)
{
    for (std::int64_t micros : { std::int64_t { 0 }, std::int64_t { 1 }, std::int64_t { 1'765'000'000'123'457 },
             std::int64_t { 4'102'444'799'999'999 }, std::int64_t { -86'400'000'001 } }) {
        Date date = Date::fromMicrosecondsSince1970(micros);
        EXPECT_EQ(Date::fromSecondsSince1970(date.secondsSince1970()), date) << micros;
        EXPECT_EQ(Date::fromSecondsSince2001(date.secondsSince2001()), date) << micros;
    }
}

TEST(Date, CountsFromBothEpochs)
{
    Date reference = Date::fromSecondsSince2001(0);
    EXPECT_EQ(reference.secondsSince1970(), 978'307'200.0);
    EXPECT_EQ(reference.iso8601(), "2001-01-01T00:00:00Z");
    EXPECT_DOUBLE_EQ(Date::fromSecondsSince1970(978'307'260.5).secondsSince2001(), 60.5);
}

TEST(Date, WritesIso8601WithAndWithoutFractions)
{
    Date date = Date::fromMicrosecondsSince1970(1'766'426'959'123'456);
    EXPECT_EQ(date.iso8601(), "2025-12-22T18:09:19Z");
    EXPECT_EQ(date.iso8601WithFractionalSeconds(), "2025-12-22T18:09:19.123Z");
    EXPECT_EQ(date.iso8601WithMicroseconds(), "2025-12-22T18:09:19.123456Z");
}

TEST(Date, ReadsIso8601Strictly)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> micros;
    };
    const Case cases[] = {
        { "2025-12-22T18:09:19Z", 1'766'426'959'000'000 },
        { "2025-12-22T18:09:19.123456Z", 1'766'426'959'123'456 },
        { "2025-12-22T18:09:19.5+01:00", 1'766'423'359'500'000 },
        { "2025-12-22T18:09:19-0230", 1'766'435'959'000'000 },
        { "2025-12-22T18:09:19.1234567Z", 1'766'426'959'123'457 },
        { "2025-12-22T18:09:19", std::nullopt }, // no zone
        { "2025-12-22T18:09:19Zx", std::nullopt }, // trailing text
        { "2025-12-22 18:09:19Z", std::nullopt },
        { "2025-02-30T00:00:00Z", std::nullopt },
        { "2025-12-22T24:00:00Z", std::nullopt },
        { "2025-12-22T18:09:19.Z", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        auto date = Date::parseIso8601(c.text);
        if (c.micros) {
            ASSERT_TRUE(date) << c.text;
            EXPECT_EQ(date->microsecondsSince1970(), *c.micros) << c.text;
        } else {
            EXPECT_FALSE(date) << c.text;
        }
    }
}

TEST(Date, ReadsBackWhatItWrites)
{
    Date date = Date::fromMicrosecondsSince1970(1'766'426'959'654'321);
    EXPECT_EQ(Date::parseIso8601(date.iso8601WithMicroseconds()), date);
}

TEST(Date, CodesJsonAsSecondsSince2001)
{
    Date date = Date::fromMicrosecondsSince1970(1'766'426'959'654'321);
    nlohmann::ordered_json json = date;
    EXPECT_TRUE(json.is_number());
    EXPECT_EQ(json.get<Date>(), date);
    EXPECT_THROW(nlohmann::ordered_json("2025").get<Date>(), nlohmann::ordered_json::exception);
}

TEST(Date, HoldsTheYearsZeroToNineThousandNineHundredNinetyNine)
{
    EXPECT_EQ(Date::earliest().iso8601(), "0000-01-01T00:00:00Z");
    EXPECT_EQ(Date::latest().iso8601WithMicroseconds(), "9999-12-31T23:59:59.999999Z");
    EXPECT_EQ(Date::parseIso8601("0000-01-01T00:00:00Z"), Date::earliest());
    EXPECT_EQ(Date::parseIso8601("9999-12-31T23:59:59.999999Z"), Date::latest());
    // A zone offset that carries the instant past either end names no date this type holds.
    EXPECT_EQ(Date::parseIso8601("0000-01-01T00:30:00+01:00"), std::nullopt);
    EXPECT_EQ(Date::parseIso8601("9999-12-31T23:30:00-01:00"), std::nullopt);
}

TEST(Date, CountsBeyondTheRangeClampToItsEndsInsteadOfWrapping)
{
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        Date expected;
    };
    for (const Case& c : { Case { 1e300, Date::latest() }, Case { -1e300, Date::earliest() },
             Case { 9.2233e12, Date::latest() }, Case { -9.2233e12, Date::earliest() },
             Case { infinity, Date::latest() }, Case { -infinity, Date::earliest() }, Case { std::nan(""), Date() } }) {
        SCOPED_TRACE(c.seconds);
        const Date since1970 = Date::fromSecondsSince1970(c.seconds);
        EXPECT_EQ(since1970, c.expected);
        // The conversions to the other epoch and to JSON stay exact at the ends.
        const nlohmann::ordered_json json = since1970;
        EXPECT_EQ(json.get<Date>(), since1970);
        if (!std::isnan(c.seconds)) {
            EXPECT_EQ(Date::fromSecondsSince2001(c.seconds), c.expected);
        }
    }
    EXPECT_EQ(Date::fromMicrosecondsSince1970(std::numeric_limits<std::int64_t>::min()), Date::earliest());
    EXPECT_EQ(Date::fromMicrosecondsSince1970(std::numeric_limits<std::int64_t>::max()), Date::latest());
    EXPECT_EQ(Date::latest().addingSeconds(1e300), Date::latest());
    EXPECT_EQ(Date::earliest().addingSeconds(-1e300), Date::earliest());
    EXPECT_DOUBLE_EQ(Date::latest().secondsSince(Date::earliest()), 315569519999.999999);
}

TEST(Date, JsonRefusesANumberOutsideTheRangeAsADecodingError)
{
    for (double seconds :
        { 9.2233e12, 9.3e12, -9.2233e12, 1e300, -1e300, 1e20, 252'423'993'601.0, -63'145'526'401.0 }) {
        SCOPED_TRACE(seconds);
        EXPECT_THROW(nlohmann::ordered_json(seconds).get<Date>(), nlohmann::ordered_json::out_of_range);
        EXPECT_EQ(Date::checkedFromSecondsSince2001(seconds), std::nullopt);
    }
    EXPECT_EQ(Date::checkedFromSecondsSince1970(1e300), std::nullopt);
    EXPECT_EQ(Date::checkedFromSecondsSince1970(std::nan("")), std::nullopt);
    EXPECT_EQ(Date::checkedFromSecondsSince1970(-std::numeric_limits<double>::infinity()), std::nullopt);
    // The ends themselves still read.
    EXPECT_EQ(nlohmann::ordered_json(Date::latest().secondsSince2001()).get<Date>(), Date::latest());
    EXPECT_EQ(nlohmann::ordered_json(Date::earliest().secondsSince2001()).get<Date>(), Date::earliest());
    EXPECT_EQ(Date::checkedFromSecondsSince1970(1767225600.5), Date::fromSecondsSince1970(1767225600.5));
}

TEST(Calendar, StartOfDayFollowsDaylightSavingChanges)
{
    Calendar berlin = Calendar::named("Europe/Berlin");
    // 2025-03-30: clocks go from 02:00 to 03:00; the day is 23 hours long.
    Date noon = berlin.date(2025, 3, 30, 12);
    Date start = berlin.startOfDay(noon);
    EXPECT_EQ(start.iso8601(), "2025-03-29T23:00:00Z");
    EXPECT_EQ(berlin.startOfDay(noon, 1).secondsSince(start), 23 * 3600.0);
    // 2025-10-26: clocks go back; the day is 25 hours long.
    Date autumn = berlin.startOfDay(berlin.date(2025, 10, 26, 12));
    EXPECT_EQ(berlin.startOfDay(autumn, 1).secondsSince(autumn), 25 * 3600.0);
}

TEST(Calendar, ReadsLocalFieldsAndDays)
{
    Calendar saoPaulo = Calendar::named("America/Sao_Paulo");
    Date date = Date::parseIso8601("2026-01-01T02:30:00Z").value();
    auto fields = saoPaulo.fields(date);
    EXPECT_EQ(fields.year, 2025);
    EXPECT_EQ(fields.month, 12u);
    EXPECT_EQ(fields.day, 31u);
    EXPECT_EQ(fields.hour, 23u);
    EXPECT_EQ(fields.minute, 30u);
    EXPECT_EQ(fields.weekday, 4u); // Wednesday
    EXPECT_EQ(saoPaulo.dayKey(date), "2025-12-31");
    EXPECT_EQ(saoPaulo.daysBetween(date, date.addingSeconds(3600)), 1);
    EXPECT_THROW(Calendar::named("Nowhere/Atlantis"), std::exception);
}

TEST(Calendar, MapsAWallClockTimeInTheSpringGapForward)
{
    Calendar berlin = Calendar::named("Europe/Berlin");
    EXPECT_EQ(berlin.date(2025, 3, 30, 2, 30).iso8601(), "2025-03-30T01:00:00Z");
}
