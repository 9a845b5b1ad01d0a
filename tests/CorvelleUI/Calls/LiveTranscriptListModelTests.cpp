#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "CorvelleUI/Calls/LiveTranscriptListModel.h"

namespace {

using CallPipeline::CallSpeaker;
using CorvelleUI::LiveTranscriptListModel;

VoiceClient::CallToken finalToken(std::string text, std::int64_t startMs)
{
    return { std::move(text), true, startMs, startMs + 300 };
}

QVariant role(const LiveTranscriptListModel& model, int row, LiveTranscriptListModel::Roles which)
{
    return model.data(model.index(row), which);
}

TEST(LiveTranscriptListModel, StampsWholeSecondsTowardZeroWithMinutesUncapped)
{
    struct Case {
        std::int64_t startMs;
        std::string stamp;
    };
    const std::vector<Case> cases {
        { 61500, "[01:01]" },
        { -500, "[00:00]" },
        { -999, "[00:00]" },
        { -1000, "[00:00]" },
        { -250000, "[00:00]" },
        { 0, "[00:00]" },
        { 999, "[00:00]" },
        { 59999, "[00:59]" },
        { 6000000, "[100:00]" },
        { 3725000, "[62:05]" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LiveTranscriptListModel::stamp(c.startMs), c.stamp) << c.startMs;
    }
}

TEST(LiveTranscriptListModel, ShowsEachLineWithItsSideStampAndTextTrimmedOfSpacesAndTabs)
{
    auto transcript = std::make_shared<CallPipeline::LiveTranscript>();
    LiveTranscriptListModel model(transcript);
    transcript->appendFinal({ finalToken(" \t<b>Hi</b> &amp; שלום\t ", 61500) }, CallSpeaker::you);
    transcript->appendMarker("[paused 1:05–1:35]");
    transcript->appendFinal({ finalToken(" Sure\u0007 ", 97000) }, CallSpeaker::them);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(role(model, 0, LiveTranscriptListModel::SpeakerRole).toString(), QStringLiteral("You"));
    EXPECT_EQ(role(model, 0, LiveTranscriptListModel::StampRole).toString(), QStringLiteral("[01:01]"));
    // Shown as typed: nothing is read as markup or dropped, only the blanks at the ends.
    EXPECT_EQ(role(model, 0, LiveTranscriptListModel::TextRole).toString(), QStringLiteral("<b>Hi</b> &amp; שלום"));
    EXPECT_FALSE(role(model, 0, LiveTranscriptListModel::MarkerRole).toBool());
    EXPECT_TRUE(role(model, 1, LiveTranscriptListModel::MarkerRole).toBool());
    EXPECT_EQ(role(model, 1, LiveTranscriptListModel::TextRole).toString(), QStringLiteral("[paused 1:05–1:35]"));
    EXPECT_EQ(role(model, 2, LiveTranscriptListModel::SpeakerRole).toString(), QStringLiteral("Them"));
    EXPECT_EQ(role(model, 2, LiveTranscriptListModel::TextRole).toString(), QStringLiteral("Sure\u0007"));
    EXPECT_FALSE(role(model, 2, LiveTranscriptListModel::IsYouRole).toBool());
    EXPECT_NE(role(model, 0, LiveTranscriptListModel::IdRole), role(model, 2, LiveTranscriptListModel::IdRole));
}

TEST(LiveTranscriptListModel, KeepsEachSidesInterimTextApartAndTellsOfEachChange)
{
    auto transcript = std::make_shared<CallPipeline::LiveTranscript>();
    LiveTranscriptListModel model(transcript);
    QSignalSpy interim(&model, &LiveTranscriptListModel::interimChanged);
    QSignalSpy finals(&model, &LiveTranscriptListModel::finalChanged);
    transcript->setInterim(" so we ", CallSpeaker::you);
    transcript->setInterim("right", CallSpeaker::them);
    EXPECT_EQ(model.interimYou(), QStringLiteral("so we"));
    EXPECT_EQ(model.interimThem(), QStringLiteral("right"));
    transcript->setInterim("", CallSpeaker::you);
    EXPECT_EQ(model.interimYou(), QString());
    EXPECT_EQ(interim.count(), 3);
    // Interim text is no final change: the coverage key stays.
    EXPECT_EQ(finals.count(), 0);
    EXPECT_EQ(model.rowCount(), 0);
}

// A three-hour call: 2,000 lines of both sides, joined turns and pause markers, with the model
// tester watching every insert and change; rows are inserted or changed, never reset.
TEST(LiveTranscriptListModel, GrowsRowByRowThroughALongCallWithJoinsAndMarkers)
{
    auto transcript = std::make_shared<CallPipeline::LiveTranscript>();
    transcript->appendFinal({ finalToken(" Before the model", 0) }, CallSpeaker::you);
    LiveTranscriptListModel model(transcript);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_EQ(model.rowCount(), 1);

    std::int64_t at = 1000;
    int joins = 0;
    while (transcript->lines().size() < 2000) {
        const std::size_t before = transcript->lines().size();
        // The other side from the last line's, so that each turn opens a line.
        const auto& last = transcript->lines().back();
        const auto speaker = last.speaker == CallSpeaker::you ? CallSpeaker::them : CallSpeaker::you;
        if (before % 97 == 0) {
            transcript->appendMarker(CallPipeline::LiveTranscript::pauseMarkerText(at / 1000, at / 1000 + 30));
            at += 30000;
            continue;
        }
        transcript->appendFinal({ finalToken(" and then", at) }, speaker);
        ASSERT_EQ(transcript->lines().size(), before + 1);
        // Straight after, without a sentence end: the same turn, joined into its line.
        transcript->appendFinal({ finalToken(" some more", at + 400) }, speaker);
        joins += transcript->lines().size() == before + 1 ? 1 : 0;
        transcript->setInterim(" typing", speaker);
        at += 5000;
    }
    EXPECT_EQ(model.rowCount(), 2000);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 1999);
    EXPECT_GT(joins, 0);
    EXPECT_GE(changed.count(), joins);
    for (int row = 0; row < model.rowCount(); ++row) {
        const auto& line = transcript->lines()[static_cast<std::size_t>(row)];
        ASSERT_EQ(role(model, row, LiveTranscriptListModel::IdRole).toLongLong(), line.id);
        ASSERT_EQ(role(model, row, LiveTranscriptListModel::MarkerRole).toBool(), line.isMarker);
    }
}

TEST(LiveTranscriptListModel, GivesEachModelASerialOfItsOwn)
{
    auto transcript = std::make_shared<CallPipeline::LiveTranscript>();
    std::uint64_t previous = 0;
    for (int i = 0; i < 3; ++i) {
        // Made and destroyed at the same address, each still gets a new serial.
        auto model = std::make_unique<LiveTranscriptListModel>(transcript);
        EXPECT_GT(model->serial(), previous);
        previous = model->serial();
    }
}

} // namespace
