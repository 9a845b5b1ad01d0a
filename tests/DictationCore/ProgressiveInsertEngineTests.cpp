#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DictationCore/ProgressiveInsertEngine.h"

using namespace DictationCore;
using Outcome = ProgressiveInsertEngine::Outcome;

namespace {

struct ScriptTyper final : IncrementalTextTyping {
    bool beginSession(const std::optional<std::string>& expected) override
    {
        ++begins;
        expectedID = expected;
        open = accepts;
        return accepts;
    }
    bool typeText(std::string_view text) override
    {
        ++calls;
        if (whileTyping) {
            whileTyping();
        }
        if (!open || (failOnCall > 0 && calls >= failOnCall)) {
            return false;
        }
        typed.emplace_back(text);
        return true;
    }
    void endSession() override
    {
        ++ends;
        open = false;
    }
    bool typesLineBreaks() override { return !terminal; }
    bool sessionFieldIsPrivate() override { return open && (passwordField || calls >= passwordFromCall); }
    TypingStop lastStop() override { return stop; }
    std::optional<std::string> missingCharacter() override
    {
        ++readBacks;
        return missing;
    }

    bool accepts = true;
    // The session's element is a password field; or becomes one from this typing call on (the
    // typer changed its route to another element).
    bool passwordField = false;
    int passwordFromCall = 1000;
    // What a failed call gives as its reason.
    TypingStop stop;
    // What the field read back lacks.
    std::optional<std::string> missing;
    int readBacks = 0;
    bool open = false;
    int failOnCall = 0;
    int calls = 0;
    int begins = 0;
    int ends = 0;
    std::optional<std::string> expectedID;
    std::vector<std::string> typed;
    std::function<void()> whileTyping;
    // A terminal: takes no typed line break.
    bool terminal = false;
};

struct EngineTest : ::testing::Test {
    std::shared_ptr<ScriptTyper> typer = std::make_shared<ScriptTyper>();
    ProgressiveInsertEngine make(std::string raw = "so we need to ship the build today")
    {
        return ProgressiveInsertEngine(typer, std::move(raw), "com.example.editor", 12);
    }
};

} // namespace

TEST_F(EngineTest, TypesWholeWordsOnceEnoughTextHasGathered)
{
    auto engine = make();
    engine.feed("Hello");
    engine.feed(" world");
    EXPECT_TRUE(typer->typed.empty());
    engine.feed(", this is");
    EXPECT_EQ(typer->typed, std::vector<std::string> { "Hello world, this" });
    engine.feed(" a test.");
    EXPECT_EQ(typer->typed.size(), 1u);
    EXPECT_EQ(engine.finish(), Outcome::completed("Hello world, this is a test."));
    EXPECT_EQ(typer->typed, (std::vector<std::string> { "Hello world, this", " is a test." }));
    EXPECT_EQ(typer->begins, 1);
    EXPECT_EQ(typer->ends, 1);
    EXPECT_EQ(typer->expectedID, "com.example.editor");
}

TEST_F(EngineTest, HoldsBackTextWithoutAUsableBreak)
{
    const struct {
        const char* piece;
        std::vector<std::string> typedAtOnce;
        std::string finished;
    } cases[] = {
        { "Short one.", {}, "Short one." },
        { "Supercalifragilistic", {}, "Supercalifragilistic" },
        { "   Supercalifragilistic", {}, "Supercalifragilistic" },
        { "  Leading words here  ", { "Leading words here" }, "Leading words here" },
        { "héllo wörld ñandú ", { "héllo wörld ñandú" }, "héllo wörld ñandú" },
    };
    for (const auto& c : cases) {
        typer = std::make_shared<ScriptTyper>();
        auto engine = make();
        engine.feed(c.piece);
        EXPECT_EQ(typer->typed, c.typedAtOnce) << c.piece;
        EXPECT_EQ(engine.finish(), Outcome::completed(c.finished)) << c.piece;
    }
}

TEST_F(EngineTest, StopsForARefusedSessionOrAFailedChunk)
{
    typer->accepts = false;
    auto refused = make();
    refused.feed("one two three four five ");
    refused.feed("six seven eight nine ten ");
    EXPECT_EQ(typer->begins, 1);
    EXPECT_EQ(refused.finish(), Outcome::notCommitted());

    typer = std::make_shared<ScriptTyper>();
    typer->failOnCall = 3;
    auto lost = make();
    for (const char* piece :
        { "first chunk is here ", "second chunk is here ", "third chunk is here ", "fourth chunk is here " }) {
        lost.feed(piece);
    }
    EXPECT_EQ(typer->calls, 3);
    EXPECT_EQ(lost.finish(), Outcome::focusLost("first chunk is here second chunk is here"));
    EXPECT_EQ(typer->ends, 1);
}

TEST_F(EngineTest, AbortStopsTypingAndFinishReportsIt)
{
    auto engine = make();
    engine.feed("first chunk is here ");
    engine.abort();
    engine.feed("second chunk is here ");
    EXPECT_EQ(engine.finish(), Outcome::aborted("first chunk is here"));
    EXPECT_EQ(typer->ends, 1);
    engine.abort();
    EXPECT_EQ(engine.reconcile(), Outcome::aborted("first chunk is here"));
    EXPECT_EQ(typer->ends, 1);
}

TEST_F(EngineTest, AbortDuringAChunkDoesNotWaitForIt)
{
    auto engine = make();
    typer->whileTyping = [&] { engine.abort(); }; // would deadlock if the state lock were held while typing
    engine.feed("first chunk is here and more ");
    EXPECT_EQ(engine.finish(), Outcome::aborted("first chunk is here and more"));
}

TEST_F(EngineTest, ReconcilesAFailedStreamFromTheRawTranscript)
{
    const struct {
        const char* typedPiece;
        const char* raw;
        std::string added;
        bool degraded;
    } cases[] = {
        { "So we need to ", "so we need to ship the build today", " ship the build today", false },
        { "Completely different words ", "nothing alike in here", " \u2014 nothing alike in here", true },
        { "ship the build today ", "ship the build today", "", false },
    };
    for (const auto& c : cases) {
        typer = std::make_shared<ScriptTyper>();
        auto engine = make(c.raw);
        engine.feed(c.typedPiece);
        engine.feed("unfinis");
        const std::string typed = typer->typed.at(0);
        EXPECT_EQ(engine.reconcile(), Outcome::reconciled(typed + c.added, c.degraded)) << c.raw;
        EXPECT_EQ(engine.finish(), Outcome::reconciled(typed + c.added, c.degraded));
        EXPECT_EQ(typer->ends, 1);
    }
    typer = std::make_shared<ScriptTyper>();
    auto nothing = make();
    nothing.feed("short");
    EXPECT_EQ(nothing.reconcile(), Outcome::notCommitted());
    EXPECT_TRUE(typer->typed.empty());
}

TEST_F(EngineTest, AFailedTailLeavesWhatWasTyped)
{
    typer->failOnCall = 2;
    auto engine = make();
    engine.feed("So we need to ");
    EXPECT_EQ(engine.reconcile(), Outcome::focusLost("So we need to"));
}

TEST_F(EngineTest, IntoATerminalEveryLineBreakIsTypedAsASpaceAndTheOutcomeKeepsThem)
{
    const struct {
        const char* name;
        bool terminal;
        std::vector<const char*> pieces;
        std::vector<std::string> typed;
        bool lineBreaksAsSpaces;
    } cases[] = {
        { "line break mid-stream", true, { "The meeting is open.", "\nSee you ", "there! 🎉 Bring the notes" },
            { "The meeting is", " open. See you", " there! 🎉 Bring the", " notes" }, true },
        { "line breaks in the first chunk", true, { "echo one\ntouch FILE\n" }, { "echo one touch FILE" }, true },
        { "line breaks at a chunk's start", true, { "make all the things", "\n\nmake install now" },
            { "make all the", " things  make install", " now" }, true },
        { "no line break at all", true, { "echo hello there ", "and more" }, { "echo hello there", " and more" },
            false },
        { "an editor keeps its line breaks", false, { "The meeting is open.", "\nSee you there" },
            { "The meeting is", " open.\nSee you", " there" }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        typer = std::make_shared<ScriptTyper>();
        typer->terminal = c.terminal;
        auto engine = make();
        std::string all;
        for (const char* piece : c.pieces) {
            engine.feed(piece);
            all += piece;
        }
        auto outcome = engine.finish();
        all.erase(all.find_last_not_of(" \n") + 1); // the end's trailing whitespace is dropped
        EXPECT_EQ(typer->typed, c.typed);
        EXPECT_EQ(outcome.kind, Outcome::Kind::completed);
        EXPECT_EQ(outcome.text, all) << "the take's own text keeps its line breaks";
        EXPECT_EQ(outcome.lineBreaksAsSpaces, c.lineBreaksAsSpaces);
        if (c.terminal) {
            for (const auto& chunk : typer->typed) {
                EXPECT_EQ(chunk.find('\n'), std::string::npos);
            }
        }
        EXPECT_EQ(typer->ends, 1);
    }
}

TEST_F(EngineTest, AReconcileIntoATerminalTypesTheRawTailOnOneLine)
{
    typer->terminal = true;
    auto engine = make("so we need\nto ship");
    engine.feed("Completely different words\nheld ");
    const auto outcome = engine.reconcile();
    EXPECT_EQ(outcome.kind, Outcome::Kind::reconciled);
    EXPECT_EQ(outcome.text, "Completely different words\nheld \u2014 so we need\nto ship");
    EXPECT_TRUE(outcome.lineBreaksAsSpaces);
    EXPECT_EQ(
        typer->typed, (std::vector<std::string> { "Completely different words held", " \u2014 so we need to ship" }));
}

TEST(RawTailAlignment, LinesTypedWordsUpWithTheRawOnes)
{
    const struct {
        const char* raw;
        const char* typed;
        std::optional<std::string> remainder;
    } cases[] = {
        { "hey we need more", "we need", "more" }, { "updates are ready", "updat", "updates are ready" },
        { "um uh well you know so", "so", std::nullopt }, { "So, we NEED to   ship it.", "so we need", "to ship it." },
        { "a b c", "a b c", "" }, { "", "anything", std::nullopt }, { "raw words", "...", std::nullopt },
        { "one two three four five", "one two three zzz yyy", std::nullopt }, // last two typed keys unmatched
        { "one two three four five", "one two three yyy", "four five" },
        { "one two three four five", "one two zzz four yyy", "five" },
        { "one two three four five", "one xxx yyy four", std::nullopt }, // 2 of 4 matched, 3 needed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RawTailAlignment::remainder(c.raw, c.typed), c.remainder) << c.raw << " / " << c.typed;
    }
}

TEST_F(EngineTest, EveryOutcomeSaysWhenTheSessionWasOnAPasswordField)
{
    const struct {
        const char* name;
        bool passwordField;
        int passwordFromCall;
        int failOnCall;
        bool streamFails;
        Outcome::Kind kind;
        bool privateField;
    } cases[] = {
        { "an ordinary field", false, 1000, 0, false, Outcome::Kind::completed, false },
        { "a password field", true, 1000, 0, false, Outcome::Kind::completed, true },
        { "a password field left part-way", true, 1000, 2, false, Outcome::Kind::focusLost, true },
        { "a password field completed from the raw words", true, 1000, 0, true, Outcome::Kind::reconciled, true },
        { "a password field reached after the first chunk", false, 2, 0, false, Outcome::Kind::completed, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        typer = std::make_shared<ScriptTyper>();
        typer->passwordField = c.passwordField;
        typer->passwordFromCall = c.passwordFromCall;
        typer->failOnCall = c.failOnCall;
        auto engine = make();
        engine.feed("so we need to ship ");
        engine.feed("the build today ");
        const auto outcome = c.streamFails ? engine.reconcile() : engine.finish();
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.privateField, c.privateField);
    }
    // Nothing typed, nothing private to report.
    typer = std::make_shared<ScriptTyper>();
    typer->passwordField = true;
    typer->accepts = false;
    auto engine = make();
    engine.feed("so we need to ship the build today ");
    EXPECT_EQ(engine.finish(), Outcome::notCommitted());
}

TEST_F(EngineTest, AStopPartWaySaysWhyTheTyperStopped)
{
    for (const auto& stop : { TypingStop {}, TypingStop { TypingStop::Reason::untypableCharacter, "🚀" },
             TypingStop { TypingStop::Reason::screenful, {} } }) {
        SCOPED_TRACE(static_cast<int>(stop.reason));
        typer = std::make_shared<ScriptTyper>();
        typer->failOnCall = 2;
        typer->stop = stop;
        auto engine = make();
        engine.feed("so we need to ship ");
        engine.feed("the build today ");
        auto expected = Outcome::focusLost("so we need to ship");
        expected.stopped = stop;
        EXPECT_EQ(engine.finish(), expected);
    }
}

TEST_F(EngineTest, AFieldReadBackAfterTheLastKeysNamesWhatItLacks)
{
    typer->missing = "\u2713";
    auto engine = make("all checks passed");
    engine.feed("All checks passed ");
    engine.feed("\u2713");
    auto expected = Outcome::completed("All checks passed \u2713");
    expected.missingCharacter = "\u2713";
    EXPECT_EQ(engine.finish(), expected);
    EXPECT_EQ(typer->readBacks, 1);
    EXPECT_EQ(typer->ends, 1);

    // Stopped part-way: nothing to read back.
    typer = std::make_shared<ScriptTyper>();
    typer->missing = "\u2713";
    typer->failOnCall = 2;
    auto stopped = make();
    stopped.feed("so we need to ship ");
    stopped.feed("the build today ");
    EXPECT_EQ(stopped.finish().missingCharacter, std::nullopt);
    EXPECT_EQ(typer->readBacks, 0);
}
