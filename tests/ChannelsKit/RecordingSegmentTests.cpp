#include <gtest/gtest.h>

#include <fmt/format.h>

#include "ChannelsKit/RecordingSegment.h"

using ChannelsKit::RecordingSegment;
using Support::Json::json;

namespace {

TEST(RecordingSegment, CodesItsFourKeysAndReadsEveryTrackButSelfAsFar)
{
    RecordingSegment segment { 1000.5, 4000, RecordingSegment::Track::self_, " Hello" };
    json coded = segment;
    EXPECT_EQ(coded, json::parse(R"({"t0":1000.5,"t1":4000.0,"track":"self","text":" Hello"})"));
    EXPECT_EQ(coded.get<RecordingSegment>(), segment);

    for (const char* track : { "far", "Self", "", "moon" })
        EXPECT_EQ(json::parse(fmt::format(R"({{"t0":1,"t1":2,"track":"{}","text":"x"}})", track))
                      .get<RecordingSegment>()
                      .track,
            RecordingSegment::Track::far)
            << track;
    EXPECT_EQ(ChannelsKit::trackFromString("far"), RecordingSegment::Track::far);
    EXPECT_EQ(ChannelsKit::trackFromString("Self"), std::nullopt);

    for (const char* bad : { R"({"t1":2,"track":"far","text":"x"})", R"({"t0":1,"t1":2,"track":7,"text":"x"})",
             R"({"t0":"1","t1":2,"track":"far","text":"x"})", R"({"t0":1,"t1":2,"track":"far"})" })
        EXPECT_THROW(json::parse(bad).get<RecordingSegment>(), Support::Json::DecodeError) << bad;
}

} // namespace
