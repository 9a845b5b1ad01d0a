#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CallPipeline/LiveInsightsEngine.h"
#include "InsightsTestSupport.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/Text.h"

using CallPipeline::CallSpeaker;
using CallPipeline::LiveInsightsEngine;
using CallPipeline::LiveNote;
using CallPipeline::LiveTranscript;
using CallPipelineTests::BlockingModel;
using CallPipelineTests::WaitableMainQueue;
using namespace std::chrono_literals;

namespace {

const std::string noteA = "## context\n- Weekly sync";
const std::string noteB = "## context\n- Weekly sync\n## decisions\n- Ship on Friday";

class LiveInsightsEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = LiveInsightsEngine::create(
            transcript,
            [model = model](const std::string& prompt, std::stop_token stop) { return model->summarize(prompt, stop); },
            clock, mainQueue, executor);
        noteSubscription = engine->note().subscribe([this](const LiveNote& note) { notes.push_back(note); });
        flagSubscription = engine->openQuestion().subscribe([this](const bool& flag) { flags.push_back(flag); });
        notes.clear();
        flags.clear();
    }
    void TearDown() override
    {
        // Lets a model call still blocked return, so the pool can end.
        for (std::size_t i = 0; i < model->prompts().size(); ++i)
            model->answer(i, std::nullopt);
    }

    // One final change of `speaker`, three seconds after the last.
    void final(const std::string& text, CallSpeaker speaker = CallSpeaker::you)
    {
        transcript->appendFinal({ VoiceClient::CallToken(text, true, ms, ms + 500) }, speaker);
        ms += 3000;
    }

    // Answers call `index` and applies its reply on the main queue.
    void answer(std::size_t index, std::optional<std::string> reply)
    {
        std::size_t before = mainQueue->posted();
        model->answer(index, std::move(reply));
        ASSERT_TRUE(mainQueue->waitForPosts(before + 1));
        mainQueue->drain();
    }

    std::string excerptOf(std::size_t call) const
    {
        const std::string marker = "NEW TRANSCRIPT EXCERPT:\n";
        auto prompt = model->prompts().at(call);
        return prompt.substr(prompt.find(marker) + marker.size());
    }

    std::int64_t ms = 0;
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<WaitableMainQueue> mainQueue = std::make_shared<WaitableMainQueue>();
    std::shared_ptr<BlockingModel> model = std::make_shared<BlockingModel>();
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::ThreadPoolExecutor>(2);
    std::shared_ptr<LiveTranscript> transcript = std::make_shared<LiveTranscript>();
    std::shared_ptr<LiveInsightsEngine> engine;
    std::vector<LiveNote> notes;
    std::vector<bool> flags;
    Support::Subscription noteSubscription;
    Support::Subscription flagSubscription;
};

TEST_F(LiveInsightsEngineTest, RunsAfterThreeFinalsAndThirtySecondsButNeverOnInterimText)
{
    final(" One two three.");
    final(" Four five six.");
    transcript->setInterim("seven", CallSpeaker::you);
    clock->advance(5min);
    EXPECT_FALSE(engine->isRunning()) << "two finals are not enough, however long the silence";
    final(" Seven eight nine.", CallSpeaker::them);
    ASSERT_TRUE(engine->isRunning());
    ASSERT_TRUE(model->waitForCalls(1));
    EXPECT_EQ(model->prompts()[0],
        LiveInsightsEngine::instructions + "\n\nCURRENT NOTE:\n(none yet)\n\nNEW TRANSCRIPT EXCERPT:\n"
            + transcript->formattedText());
}

TEST_F(LiveInsightsEngineTest, WaitsThirtySecondsFromConstructionAndFromTheLastRun)
{
    final(" One two three.");
    final(" Four five six.");
    final(" Seven eight nine.");
    clock->advance(29s);
    final(" Ten eleven twelve.");
    EXPECT_FALSE(engine->isRunning());
    clock->advance(1s);
    final(" Thirteen fourteen.");
    ASSERT_TRUE(engine->isRunning());
    ASSERT_TRUE(model->waitForCalls(1));
    EXPECT_EQ(excerptOf(0), transcript->formattedText()) << "all text so far";
    answer(0, std::nullopt);

    // The count starts again at the run.
    clock->advance(1min);
    final(" Fifteen sixteen seventeen.", CallSpeaker::them);
    final(" Eighteen nineteen twenty.", CallSpeaker::them);
    EXPECT_FALSE(engine->isRunning());
    final(" Twenty-one twenty-two twenty-three.");
    EXPECT_TRUE(engine->isRunning());
}

TEST_F(LiveInsightsEngineTest, SendsOnlyTheLastFourThousandCharactersNotSentBefore)
{
    // Characters are clusters: "é" as e and a combining accent is one.
    std::string word = " caf\u0065\u0301";
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += word;
    final(text);
    engine->runNow();
    ASSERT_TRUE(model->waitForCalls(1));
    answer(0, std::nullopt);
    std::size_t consumed = Support::Text::graphemeCount(transcript->formattedText());
    EXPECT_GT(consumed, 2000u);

    for (int i = 0; i < 3; ++i)
        final(text, CallSpeaker::them);
    engine->runNow();
    ASSERT_TRUE(model->waitForCalls(2));
    std::string whole = transcript->formattedText();
    std::size_t count = Support::Text::graphemeCount(whole);
    ASSERT_GT(count - consumed, 4000u);
    EXPECT_EQ(excerptOf(1), Support::Text::graphemeSlice(whole, count - 4000));
    answer(1, std::nullopt);

    // Nothing new: no request.
    engine->runNow();
    EXPECT_FALSE(engine->isRunning());
}

TEST_F(LiveInsightsEngineTest, CountsEachNewOpenQuestionOnce)
{
    struct Step {
        std::string reply;
        bool flag;
        std::int64_t token;
    };
    std::vector<Step> steps = { { noteA + "\nOPEN_QUESTION: yes", true, 1 },
        { noteA + "\nOPEN_QUESTION: yes", true, 1 }, { noteA + "\nOPEN_QUESTION: no", false, 1 },
        { noteA + "\n  - open_question:  Yes \t", true, 2 }, { "No sections at all.\nOPEN_QUESTION: no", false, 2 } };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        final(" Some more words here " + std::to_string(i));
        engine->runNow();
        ASSERT_TRUE(model->waitForCalls(i + 1));
        answer(i, steps[i].reply);
        EXPECT_EQ(engine->openQuestion().value(), steps[i].flag) << i;
        EXPECT_EQ(engine->openQuestionToken(), steps[i].token) << i;
    }
    EXPECT_EQ(flags, (std::vector<bool> { true, true, false, true, false })) << "every applied reply notifies";
    EXPECT_EQ(engine->noteText(), noteA) << "prose leaves the note as it was";
    EXPECT_EQ(notes.size(), 1u);
}

TEST_F(LiveInsightsEngineTest, ResetDuringARunDiscardsItsReply)
{
    final(" Hello there, everyone.");
    engine->runNow();
    ASSERT_TRUE(model->waitForCalls(1));
    engine->reset();
    EXPECT_FALSE(engine->isRunning());
    // The cancelled call returns, and what it brings back is dropped.
    ASSERT_TRUE(mainQueue->waitForPosts(1));
    mainQueue->drain();
    EXPECT_TRUE(engine->note().value().isEmpty());
    EXPECT_EQ(engine->noteText(), "");
    EXPECT_FALSE(engine->openQuestion().value());
    EXPECT_EQ(engine->openQuestionToken(), 0);

    // After the reset the whole transcript counts as new again.
    engine->runNow();
    ASSERT_TRUE(model->waitForCalls(2));
    EXPECT_EQ(excerptOf(1), transcript->formattedText());
}

TEST_F(LiveInsightsEngineTest, RunsOneAtATimeAndStartsOnePendingRunOnTheAppliedNote)
{
    final(" First we talk about the budget.");
    engine->runNow();
    ASSERT_TRUE(model->waitForCalls(1));
    std::string sentFirst = transcript->formattedText();

    // While the first run is in flight: two note-now presses and a gate hit.
    final(" Then hiring comes up.", CallSpeaker::them);
    engine->runNow();
    engine->runNow();
    clock->advance(31s);
    final(" And the launch date.");
    final(" Friday works for us.", CallSpeaker::them);
    EXPECT_EQ(model->prompts().size(), 1u);

    answer(0, noteA + "\nOPEN_QUESTION: no");
    EXPECT_EQ(engine->noteText(), noteA);
    ASSERT_TRUE(model->waitForCalls(2));
    ASSERT_TRUE(engine->isRunning());
    std::string whole = transcript->formattedText();
    EXPECT_EQ(model->prompts()[1], LiveInsightsEngine::prompt(noteA, whole.substr(sentFirst.size())));
    EXPECT_NE(model->prompts()[1].find("CURRENT NOTE:\n" + noteA + "\n\n"), std::string::npos);

    answer(1, noteB + "\nOPEN_QUESTION: yes");
    EXPECT_FALSE(engine->isRunning()) << "the presses and the gate hit made one run";
    EXPECT_EQ(model->prompts().size(), 2u);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], LiveNote::parse(noteA));
    EXPECT_EQ(notes[1], LiveNote::parse(noteB));
    EXPECT_EQ(engine->noteText(), noteB);
}

TEST_F(LiveInsightsEngineTest, AFailedRunSendsItsTextNoMoreAndAPendingRunStillStarts)
{
    final(" Words that were sent.");
    engine->runNow();
    ASSERT_TRUE(model->waitForCalls(1));
    std::string sent = transcript->formattedText();
    final(" Words that were not.", CallSpeaker::them);
    engine->runNow();
    answer(0, std::nullopt);
    ASSERT_TRUE(model->waitForCalls(2));
    EXPECT_EQ(excerptOf(1), transcript->formattedText().substr(sent.size()));
    EXPECT_TRUE(engine->note().value().isEmpty());
}

TEST_F(LiveInsightsEngineTest, SendsTheRestOfALineThatGrewAfterARun)
{
    transcript->appendFinal({ VoiceClient::CallToken(" We should caf\u0065", true, 0, 500) }, CallSpeaker::you);
    engine->runNow();
    ASSERT_TRUE(model->waitForCalls(1));
    answer(0, std::nullopt);
    // A combining accent joins the last character sent, which counts once.
    transcript->appendFinal({ VoiceClient::CallToken("\u0301 meet again soon", true, 600, 900) }, CallSpeaker::you);
    transcript->appendFinal({ VoiceClient::CallToken(" Sure thing, see you", true, 1000, 1500) }, CallSpeaker::them);
    engine->runNow();
    ASSERT_TRUE(model->waitForCalls(2));
    EXPECT_EQ(excerptOf(1), " meet again soon\n[00:01] Them: Sure thing, see you");
}

TEST(LiveInsightsEngineSeed, StartsFromASeedNoteThatHasSections)
{
    auto transcript = std::make_shared<LiveTranscript>();
    auto make = [&](std::string_view seed) {
        return LiveInsightsEngine::create(
            transcript, [](const std::string&, std::stop_token) { return std::optional<std::string>(); },
            std::make_shared<Support::ManualClock>(), std::make_shared<WaitableMainQueue>(),
            std::make_shared<Support::InlineExecutor>(), seed);
    };
    auto seeded = make("\n" + noteA + "\n\n");
    EXPECT_EQ(seeded->noteText(), noteA);
    EXPECT_EQ(seeded->note().value(), LiveNote::parse(noteA));
    EXPECT_EQ(make("just prose")->noteText(), "");
}

struct SplitCase {
    std::string name;
    std::string reply;
    std::string noteText;
    bool openQuestion;
};

class LiveInsightsSplitTest : public ::testing::TestWithParam<SplitCase> { };

TEST_P(LiveInsightsSplitTest, SplitsTheFlagLinesFromTheNote)
{
    auto split = LiveInsightsEngine::splitReply(GetParam().reply);
    EXPECT_EQ(split.noteText, GetParam().noteText);
    EXPECT_EQ(split.openQuestion, GetParam().openQuestion);
}

INSTANTIATE_TEST_SUITE_P(Rows, LiveInsightsSplitTest,
    ::testing::Values(SplitCase { "YesLast", "## context\n- A\nOPEN_QUESTION: yes", "## context\n- A", true },
        SplitCase { "NoFlag", "## context\n- A", "## context\n- A", false },
        SplitCase { "No", "OPEN_QUESTION: no\n## context", "## context", false },
        SplitCase { "DashBullet", "- OPEN_QUESTION: Yes", "", true },
        SplitCase { "DotBulletWithoutSpace", "\u2022Open_Question:YES", "", true },
        SplitCase { "NoColon", "OPEN_QUESTION yes", "", false },
        SplitCase { "AnyYesWins", "OPEN_QUESTION: yes\nOPEN_QUESTION: no", "", true },
        SplitCase {
            "OtherLinesUnchanged", "  - kept as is  \r\n\nOPEN_QUESTIONS: maybe", "  - kept as is  \n", false }),
    [](const auto& info) { return info.param.name; });

} // namespace
