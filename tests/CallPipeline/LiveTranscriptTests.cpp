#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "AppCore/TurnRules.h"
#include "CallPipeline/LiveTranscript.h"

using CallPipeline::CallSpeaker;
using CallPipeline::LiveTranscript;
using CallPipeline::TranscriptDelta;
using VoiceClient::CallToken;

namespace {

CallToken token(std::string text, std::int64_t startMs, std::int64_t endMs)
{
    return CallToken(std::move(text), true, startMs, endMs);
}

// Every delta and signal a transcript sends, in order.
struct Observer {
    explicit Observer(LiveTranscript& transcript)
    {
        subscriptions.push_back(
            transcript.deltas().connect([this](const TranscriptDelta& delta) { deltas.push_back(delta); }));
        subscriptions.push_back(transcript.lineAppended().connect(
            [this](const LiveTranscript::Line& line) { events.push_back("append " + std::to_string(line.id)); }));
        subscriptions.push_back(
            transcript.lineChanged().connect([this](const std::size_t& row, const LiveTranscript::Line& line) {
                events.push_back("change " + std::to_string(row) + " " + line.text);
            }));
        subscriptions.push_back(
            transcript.interimChanged().connect([this](const CallSpeaker& speaker, const std::string& text) {
                events.push_back(std::string(CallPipeline::label(speaker)) + " interim " + text);
            }));
    }
    std::vector<TranscriptDelta> deltas;
    std::vector<std::string> events;
    std::vector<Support::Subscription> subscriptions;
};

std::string words(int count, const std::string& word = "word")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " " + word;
    return text;
}

struct JoinCase {
    std::string name;
    std::string firstText;
    std::int64_t firstEndMs;
    std::string secondText;
    std::int64_t secondStartMs;
    bool joins;
};

class LiveTranscriptJoinTest : public ::testing::TestWithParam<JoinCase> { };

TEST_P(LiveTranscriptJoinTest, JoinsTheLastLineOfTheSameSpeakerAsTheTurnRulesSay)
{
    const auto& row = GetParam();
    LiveTranscript transcript;
    transcript.appendFinal({ token(row.firstText, 0, row.firstEndMs) }, CallSpeaker::you);
    transcript.appendFinal({ token(row.secondText, row.secondStartMs, row.secondStartMs + 500) }, CallSpeaker::you);
    ASSERT_EQ(transcript.lines().size(), row.joins ? 1u : 2u);
    if (row.joins) {
        EXPECT_EQ(transcript.lines()[0].text, row.firstText + row.secondText);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LiveTranscriptJoinTest,
    ::testing::Values(
        JoinCase { "TwoWordsAfterTenSecondsOfSilence", " Hello there.", 1000, " Yes indeed", 11000, true },
        JoinCase { "ThreeWordsTwoSecondsLater", " Hello there", 1000, " how are you", 3000, false },
        JoinCase { "ThreeWordsJustUnderTwoSecondsLater", " Hello there.", 1000, " how are you", 2999, true },
        JoinCase { "LongLineEndingASentence", words(150) + ".", 1000, " and so on", 1500, false },
        JoinCase { "LongLineEndingInAQuoteAfterAFullStop", words(150) + ".\u201D", 1000, " and so on", 1500, false },
        JoinCase { "LongLineWithoutASentenceEnd", words(150), 1000, " and so on", 1500, true },
        JoinCase { "FiveSentencesEndingASentence", " A. B. C. D. E.", 1000, " and so on", 1500, false },
        JoinCase { "FiveSentencesEndingMidSentence", " A. B. C. D. E. and", 1000, " so on then", 1500, true },
        JoinCase { "FourSentencesEndingASentence", " A. B. C. D.", 1000, " and so on", 1500, true },
        JoinCase {
            "FullStopsInsideNumbersAreNoSentenceEnds", " 1.5 2.5 3.5 4.5 5.5 6.5.", 1000, " and so on", 1500, true }),
    [](const auto& info) { return info.param.name; });

TEST(LiveTranscript, AppendsTokensAsTheyCameAndSendsTheDeltaLast)
{
    LiveTranscript transcript;
    Observer observer(transcript);
    std::vector<std::string> seenInDelta;
    auto reader = transcript.deltas().connect([&](const TranscriptDelta&) {
        seenInDelta.push_back(transcript.lines().empty() ? "" : transcript.lines().back().text);
    });

    transcript.appendFinal({}, CallSpeaker::you);
    EXPECT_EQ(transcript.lastFinalMs(), 0);
    transcript.appendFinal({ token("  ", 700, 900), token(" ", 300, 400) }, CallSpeaker::you);
    EXPECT_EQ(transcript.lastFinalMs(), 700) << "blank tokens still move the last final time";
    EXPECT_TRUE(transcript.lines().empty());
    EXPECT_TRUE(observer.deltas.empty());

    // The line starts at the first token, even when a later one starts earlier.
    transcript.appendFinal({ token(" Hello", 1000, 1400), token(" you", 900, 1600) }, CallSpeaker::them);
    transcript.appendFinal({ token(" there", 1700, 2000) }, CallSpeaker::them);
    ASSERT_EQ(transcript.lines().size(), 1u);
    EXPECT_EQ(
        transcript.lines()[0], (LiveTranscript::Line { 0, CallSpeaker::them, " Hello you there", 1000, false, 2000 }));
    EXPECT_EQ(transcript.lastFinalMs(), 1700);
    EXPECT_EQ(observer.deltas,
        (std::vector<TranscriptDelta> {
            { CallSpeaker::them, " Hello you", true }, { CallSpeaker::them, " there", true } }));
    EXPECT_EQ(seenInDelta, (std::vector<std::string> { " Hello you", " Hello you there" }));
    EXPECT_EQ(observer.events, (std::vector<std::string> { "append 0", "change 0  Hello you there" }));
}

TEST(LiveTranscript, OpensANewLineForTheOtherSpeakerAndAfterAMarker)
{
    LiveTranscript transcript;
    transcript.appendFinal({ token(" One", 0, 300) }, CallSpeaker::you);
    transcript.appendFinal({ token(" Two", 400, 600) }, CallSpeaker::them);
    transcript.appendFinal({ token(" Three", 700, 900) }, CallSpeaker::you);
    transcript.appendMarker(LiveTranscript::pauseMarkerText(1, 4));
    transcript.appendFinal({ token(" Four", 5000, 5200) }, CallSpeaker::you);

    ASSERT_EQ(transcript.lines().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(transcript.lines()[i].id, static_cast<std::int64_t>(i));
    EXPECT_EQ(
        transcript.lines()[3], (LiveTranscript::Line { 3, CallSpeaker::you, "[paused 0:01\u20130:04]", 700, true, 0 }));
    EXPECT_EQ(transcript.formattedText(),
        "[00:00] You: One\n[00:00] Them: Two\n[00:00] You: Three\n[paused 0:01\u20130:04]\n[00:05] You: Four");
    EXPECT_EQ(transcript.finalWordCount(), 4) << "a marker adds no words";
}

TEST(LiveTranscript, StampsWithMinutesThatAreNotWrappedIntoHours)
{
    LiveTranscript transcript;
    EXPECT_EQ(transcript.formattedText(), "");
    transcript.appendFinal({ token("  early words  ", -500, 0) }, CallSpeaker::you);
    transcript.appendFinal({ token(" much later now", 3725000, 3726000) }, CallSpeaker::them);
    EXPECT_EQ(transcript.formattedText(), "[00:00] You: early words\n[62:05] Them: much later now");
}

struct ClockCase {
    std::int64_t from;
    std::int64_t to;
    std::string marker;
};

TEST(LiveTranscript, WritesPauseMarkersWithClockTimes)
{
    for (const auto& row :
        std::vector<ClockCase> { { 65, 90, "[paused 1:05\u20131:30]" }, { 65, 60, "[paused 1:05\u20131:05]" },
            { 3599, 3725, "[paused 59:59\u20131:02:05]" }, { -3, 125, "[paused 0:00\u20132:05]" } })
        EXPECT_EQ(LiveTranscript::pauseMarkerText(row.from, row.to), row.marker) << row.from << " " << row.to;
}

TEST(LiveTranscript, FoldsTheLastSpeakersInterimTextIntoAnUnfinishedLine)
{
    LiveTranscript transcript;
    transcript.appendFinal({ token(" we should", 0, 500) }, CallSpeaker::them);
    transcript.setInterim("  talk tomorrow ", CallSpeaker::them);
    transcript.setInterim("still typing", CallSpeaker::you);
    Observer observer(transcript);

    transcript.foldInterimIntoLastLine();
    EXPECT_EQ(transcript.lines().back().text, " we should talk tomorrow");
    EXPECT_EQ(transcript.interimThem(), "");
    EXPECT_EQ(transcript.interimYou(), "still typing") << "only the last line's speaker is folded";
    EXPECT_EQ(observer.deltas,
        (std::vector<TranscriptDelta> {
            { CallSpeaker::them, "", false }, { CallSpeaker::them, " talk tomorrow", true } }));
    EXPECT_EQ(transcript.finalWordCount(), 4);

    // A line that ends a sentence, or a marker, takes nothing.
    LiveTranscript finished;
    finished.appendFinal({ token(" All done.", 0, 500) }, CallSpeaker::you);
    finished.setInterim("more", CallSpeaker::you);
    finished.foldInterimIntoLastLine();
    EXPECT_EQ(finished.lines().back().text, " All done.");
    EXPECT_EQ(finished.interimYou(), "more");
    finished.appendFinal({ token(" and then", 600, 700) }, CallSpeaker::you);
    finished.appendMarker("[paused 0:01\u20130:02]");
    finished.foldInterimIntoLastLine();
    EXPECT_EQ(finished.lines().size(), 2u);
    EXPECT_EQ(finished.interimYou(), "more");
}

TEST(LiveTranscript, KeepsInterimTextsPerSideAndNeverClearsThemOnAFinal)
{
    LiveTranscript transcript;
    Observer observer(transcript);
    transcript.setInterim("hel", CallSpeaker::you);
    transcript.setInterim("", CallSpeaker::them);
    transcript.appendFinal({ token(" hello", 0, 100) }, CallSpeaker::you);
    EXPECT_EQ(transcript.interimYou(), "hel");
    EXPECT_EQ(transcript.interimThem(), "");
    EXPECT_EQ(observer.deltas,
        (std::vector<TranscriptDelta> { { CallSpeaker::you, "hel", false }, { CallSpeaker::them, "", false },
            { CallSpeaker::you, " hello", true } }));
}

// Bursts whose seams fall inside words, after sentence marks followed by letters or closing
// marks, and blank texts: the line's incremental counts must give what the rules give on the
// whole line, so every join decision and the word count match a transcript built by the rules.
TEST(LiveTranscript, CountsGrowingLinesExactlyAsTheTurnRulesCountWholeLines)
{
    const std::vector<std::string> pieces
        = { "wo", "rd", " ", "  ", ".", "!", "?", "\u2026", "\u201D", ")", "]", "'", "\u00BB", " a", "b", "3", ".5",
              "\n", "\t", "e\u0301", "\u0301", "\U0001F44D", "\U0001F3FD", "Ok", "\"", " end.", "  ", "" };
    std::mt19937 random(20261217);
    for (int round = 0; round < 40; ++round) {
        LiveTranscript transcript;
        std::vector<LiveTranscript::Line> expected;
        std::int64_t clock = 0;
        for (int burst = 0; burst < 120; ++burst) {
            std::vector<CallToken> tokens;
            std::string text;
            int count = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < count; ++i) {
                std::string piece = pieces[random() % pieces.size()];
                if (random() % 3 == 0)
                    piece += pieces[random() % pieces.size()];
                tokens.push_back(token(piece, clock, clock + 80));
                text += piece;
                clock += static_cast<std::int64_t>(random() % 700);
            }
            CallSpeaker speaker = random() % 9 == 0 ? CallSpeaker::them : CallSpeaker::you;
            transcript.appendFinal(tokens, speaker);

            // The rules on whole lines.
            std::int64_t end = tokens.front().endMs();
            std::int64_t earliest = tokens.front().startMs();
            for (const auto& t : tokens) {
                end = std::max(end, t.endMs());
                earliest = std::min(earliest, t.startMs());
            }
            bool blank = true;
            for (char c : text)
                blank = blank && (c == ' ' || c == '\n' || c == '\t');
            if (blank)
                continue;
            if (!expected.empty() && expected.back().speaker == speaker
                && AppCore::TurnRules::shouldJoin(expected.back().text, expected.back().lastEndMs, text, earliest)) {
                expected.back().text += text;
                expected.back().lastEndMs = std::max(expected.back().lastEndMs, end);
            } else {
                expected.push_back({ static_cast<std::int64_t>(expected.size()), speaker, text,
                    tokens.front().startMs(), false, end });
            }
        }
        ASSERT_EQ(transcript.lines(), expected) << "round " << round;
        std::int64_t wordCount = 0;
        for (const auto& line : expected)
            wordCount += AppCore::TurnRules::wordCount(line.text);
        EXPECT_EQ(transcript.finalWordCount(), wordCount);
    }
}

TEST(LiveTranscript, KeepsTheRunningSummaryOfAnyTextEqualToTheRulesOnTheWholeText)
{
    const std::vector<std::string> pieces = { "a", "b ", ".", "..", "!", "?", "\u2026", "\u201D", ")", " ", "\n",
        "\u0301", "e", "x.y", "\u00BB", "'", "\r", "\r\n", " ." };
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        AppCore::TurnRules::RunningSummary running;
        std::string text;
        for (int step = 0; step < 30; ++step) {
            std::string piece = pieces[random() % pieces.size()];
            text += piece;
            running.append(text, piece.size());
            ASSERT_EQ(running.current(), AppCore::TurnRules::summary(text)) << "text: [" << text << "]";
        }
    }
}

} // namespace
