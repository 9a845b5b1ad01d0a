#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "CallPipeline/SessionExport.h"

using CallPipeline::CallSpeaker;
using CallPipeline::LiveTranscript;
using ChannelsKit::RecordingSegment;
namespace SessionExport = CallPipeline::SessionExport;

namespace {

constexpr double start = 1'700'000'000'000.0;

LiveTranscript::Line line(CallSpeaker speaker, std::string text, std::int64_t startMs, std::int64_t lastEndMs)
{
    return { 0, speaker, std::move(text), startMs, false, lastEndMs };
}

LiveTranscript::Line marker(std::string text)
{
    return { 0, CallSpeaker::you, std::move(text), 0, true, 0 };
}

TEST(SessionExport, PutsLinesOnTheLocalClockShiftedPastEveryEarlierPause)
{
    std::vector<LiveTranscript::Line> lines
        = { line(CallSpeaker::you, " Hello", 1000, 4000), marker("[paused 1:05\u20131:30]"),
              line(CallSpeaker::them, " Hi", 5000, 4500), line(CallSpeaker::you, " \n ", 6000, 6500),
              marker("[paused 1:02:05\u20131:02:06]"), line(CallSpeaker::them, " Bye", 7000, 7200) };
    EXPECT_EQ(SessionExport::segments(lines, start),
        (std::vector<RecordingSegment> { { start + 1000, start + 4000, RecordingSegment::Track::self_, " Hello" },
            { start + 30000, start + 30000, RecordingSegment::Track::far, " Hi" },
            { start + 33000, start + 33200, RecordingSegment::Track::far, " Bye" } }));
}

TEST(SessionExport, ReadsThePauseOfAMarkerAndNothingFromAnyOtherText)
{
    struct Row {
        std::string marker;
        double ms;
    };
    for (const auto& row : std::vector<Row> { { "[paused 1:05\u20131:30]", 25000 },
             { LiveTranscript::pauseMarkerText(3599, 3725), 126000 }, { "[paused  1 : 05 \u2013\t2:05 ] tail", 60000 },
             { "[paused 1:05-1:30]", 0 }, { "[paused 1:05\u2013one]", 0 }, { "[paused 1:30\u20131:05]", 0 },
             { "[Paused 1:05\u20131:30]", 0 }, { "[paused 1:\u20131:30]", 0 }, { "[paused 1\u20132\u20133]", 0 },
             { "", 0 }, { "note to self", 0 } })
        EXPECT_EQ(SessionExport::pausedMs(row.marker), row.ms) << row.marker;

    // A marker that is no pause shifts nothing.
    EXPECT_EQ(SessionExport::segments({ marker("[left the room]"), line(CallSpeaker::you, " Back", 2000, 2500) }, 0),
        (std::vector<RecordingSegment> { { 2000, 2500, RecordingSegment::Track::self_, " Back" } }));
}

TEST(SessionExport, ExportsAfterCallSegmentsYoursFirstWithoutInterleaving)
{
    std::vector<CallPipeline::SpokenSegment> you = { { 2.5, 3.0, "Later" }, { 4.0, 3.5, " odd " }, { 5, 6, "  " } };
    std::vector<CallPipeline::SpokenSegment> them = { { 1.0, 2.0, "Earlier" } };
    EXPECT_EQ(SessionExport::trackSegments(you, them, 1000),
        (std::vector<RecordingSegment> { { 3500, 4000, RecordingSegment::Track::self_, "Later" },
            { 5000, 5000, RecordingSegment::Track::self_, " odd " },
            { 2000, 3000, RecordingSegment::Track::far, "Earlier" } }));
}

TEST(SessionExport, MeasuresTheClockOffsetAtTheMidpointOfTheRoundTrip)
{
    std::vector<RecordingSegment> segments = { { 1, 2, RecordingSegment::Track::far, "x" } };
    auto readings
        = [](std::vector<double> values) { return [values, i = std::size_t(0)]() mutable { return values.at(i++); }; };
    auto server = [](std::stop_token) { return 11100.0; };

    EXPECT_EQ(SessionExport::contribution(segments, {}, readings({})),
        (SessionExport::Contribution { segments, std::nullopt, true }));
    EXPECT_EQ(SessionExport::contribution(segments, server, readings({ 1000, 1200 })),
        (SessionExport::Contribution { segments, 10000.0, false }));
    EXPECT_EQ(SessionExport::contribution(segments, server, readings({ 1000, 900 })),
        (SessionExport::Contribution { segments, 10100.0, false }))
        << "a clock that went back counts no round trip";
    EXPECT_EQ(SessionExport::contribution(
                  segments, [](std::stop_token) -> double { throw std::runtime_error("offline"); }, readings({ 1000 })),
        (SessionExport::Contribution { segments, std::nullopt, true }));

    auto woven = SessionExport::weaveContribution({ segments, 10000.0, false }, "rec-1", "member-1", "Ana");
    EXPECT_EQ(woven, (ChannelsKit::WeaveContribution { "rec-1", "member-1", "Ana", segments, 10000.0, false }));
}

} // namespace
