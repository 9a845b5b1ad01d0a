#include "CorvelleApp/Dictation/AXThenKeystrokeTyper.h"

#include <gtest/gtest.h>

#include "DictationCore/CGEventTyper.h"
#include "DictationCore/DictationDesktop.h"
#include "DictationCore/ProgressiveInsertEngine.h"

using CorvelleApp::AXThenKeystrokeTyper;
using DictationCore::FakeAccessibleElement;
using DictationCoreTests::DictationDesktop;

namespace {

// The typer over the real accessibility inserter and key typer, on one fake desktop.
struct TyperRig {
    TyperRig() { desktop.front("org.gnome.TextEditor"); }

    // How many key events the keystroke typer posted.
    std::size_t keyChunks() const { return desktop.keys->postedChunks().size(); }

    DictationDesktop desktop;
    std::shared_ptr<DictationCore::CGEventTyper> keys = std::make_shared<DictationCore::CGEventTyper>(
        DictationCore::CGEventTyper::Services { desktop.tree, desktop.keys, desktop.frontmost });
    AXThenKeystrokeTyper typer { desktop.inserter, keys };
};

// An empty text field that takes writes.
FakeAccessibleElement::Setup emptyTextField()
{
    FakeAccessibleElement::Setup setup;
    setup.role = "AXTextField";
    setup.value = "";
    setup.settable = true;
    return setup;
}

std::shared_ptr<FakeAccessibleElement> field(bool acceptsWrites, bool writesLand = true, std::size_t staleReads = 0)
{
    auto setup = emptyTextField();
    setup.acceptsWrites = acceptsWrites;
    setup.writesLand = writesLand;
    setup.staleReadsAfterWrite = staleReads;
    return FakeAccessibleElement::make(setup);
}

// A field that shows a write only after several reads: more than a whole insert waits out, fewer
// than a chunk's watch.
constexpr std::size_t slowToShow = 8;

std::shared_ptr<FakeAccessibleElement> answerLost()
{
    auto setup = emptyTextField();
    setup.writeAnswerLost = true;
    return FakeAccessibleElement::make(setup);
}

std::shared_ptr<FakeAccessibleElement> unreadableAfterWrite()
{
    auto setup = emptyTextField();
    setup.unreadableAfterWrite = true;
    return FakeAccessibleElement::make(setup);
}

} // namespace

TEST(AXThenKeystrokeTyper, TypesThroughAccessibilityWhileTheAppendSessionTakesTheText)
{
    TyperRig rig;
    auto target = field(true);
    rig.desktop.tree->focus(target);
    ASSERT_TRUE(rig.typer.beginSession("org.gnome.TextEditor"));
    EXPECT_TRUE(rig.typer.typeText("Hello"));
    EXPECT_TRUE(rig.typer.typeText(" world"));
    rig.typer.endSession();
    EXPECT_EQ(target->trueValue(), "Hello world");
    EXPECT_EQ(rig.keyChunks(), 0u);
    EXPECT_FALSE(rig.typer.typeText("after the end"));
}

TEST(AXThenKeystrokeTyper, FallsBackToKeystrokesWhenTheFirstAppendFails)
{
    TyperRig rig;
    auto target = field(false);
    rig.desktop.tree->focus(target);
    ASSERT_TRUE(rig.typer.beginSession("org.gnome.TextEditor"));
    EXPECT_TRUE(rig.typer.typeText("Hello"));
    EXPECT_TRUE(rig.typer.typeText(" world"));
    EXPECT_EQ(target->trueValue(), "Hello world");
    EXPECT_EQ(rig.keyChunks(), 2u);
}

TEST(AXThenKeystrokeTyper, NeverSwitchesToKeystrokesOnceTextWentInThroughAccessibility)
{
    TyperRig rig;
    auto target = field(true);
    rig.desktop.tree->focus(target);
    ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
    ASSERT_TRUE(rig.typer.typeText("first"));
    rig.desktop.tree->focus(field(true)); // the user moved on: the next append is refused
    EXPECT_FALSE(rig.typer.typeText(" second"));
    EXPECT_EQ(rig.keyChunks(), 0u);
    rig.desktop.tree->focus(target); // back again: the same session goes on
    EXPECT_TRUE(rig.typer.typeText(" third"));
    EXPECT_EQ(target->trueValue(), "first third");
}

TEST(AXThenKeystrokeTyper, OpensAKeystrokeSessionOnlyWhereTheElementTakesTypedText)
{
    struct Case {
        const char* what;
        std::optional<std::string> expected;
        std::shared_ptr<FakeAccessibleElement> focused;
        bool begins;
    } cases[] = {
        { "text field of the expected application", "org.gnome.TextEditor", field(true), true },
        { "another application than expected", "org.kde.kate", field(true), false },
        { "a field that refuses accessibility writes", std::nullopt, field(false), true },
        { "a push button", std::nullopt, FakeAccessibleElement::widget("AXButton"), false },
    };
    for (const auto& c : cases) {
        TyperRig rig;
        rig.desktop.tree->focus(c.focused);
        EXPECT_EQ(rig.typer.beginSession(c.expected), c.begins) << c.what;
        rig.typer.endSession();
    }
}

TEST(AXThenKeystrokeTyper, FailsEveryChunkWhenBothSessionsAreRefused)
{
    TyperRig rig;
    rig.desktop.tree->focus(field(false));
    ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
    // The focus moved to a button before the first append: accessibility refuses the chunk and
    // the button takes no typed text either, so neither path may type.
    rig.desktop.tree->focus(FakeAccessibleElement::widget("AXButton"));
    EXPECT_FALSE(rig.typer.typeText("lost"));
    EXPECT_FALSE(rig.typer.typeText("lost again"));
    EXPECT_EQ(rig.keyChunks(), 0u);
}

TEST(AXThenKeystrokeTyper, TypesIntoATerminalByKeysOnlyAndNeverPressesReturnTabOrThePasteChord)
{
    TyperRig rig;
    rig.desktop.front("org.gnome.Terminal");
    auto screen = FakeAccessibleElement::terminalScreen("$ ");
    rig.desktop.tree->focus(screen);
    ASSERT_TRUE(rig.typer.beginSession("org.gnome.Terminal"));
    EXPECT_FALSE(rig.typer.typesLineBreaks());
    EXPECT_TRUE(rig.typer.typeText("echo one\ntouch FILE\tnow\n"));
    EXPECT_TRUE(screen->selectedTextWrites().empty()) << "a terminal's accessible text is never written";
    EXPECT_EQ(rig.desktop.keys->postedKeys(), "echo one touch FILE now ");
    EXPECT_TRUE(rig.desktop.keys->postedLineBreaks().empty());
    EXPECT_TRUE(rig.desktop.keys->postedChords().empty());
    EXPECT_EQ(rig.desktop.pasteboard->changeCount(), 0);

    // Gone to another window part-way: nothing more is typed.
    rig.desktop.keys->afterChunks(
        1, [&rig] { rig.desktop.front("org.gnome.TextEditor", FakeAccessibleElement::defaultProcessId, 0x700001); });
    EXPECT_FALSE(rig.typer.typeText(std::string(40, 'x')));
    EXPECT_EQ(screen->trueValue(), "$ echo one touch FILE now " + std::string(16, 'x'));

    // An ordinary field takes its line breaks, through accessibility.
    TyperRig editor;
    editor.desktop.tree->focus(field(true));
    ASSERT_TRUE(editor.typer.beginSession(std::nullopt));
    EXPECT_TRUE(editor.typer.typesLineBreaks());
}

TEST(AXThenKeystrokeTyper, NeverTypesAsKeysAChunkThatMayHaveGoneIn)
{
    struct Case {
        const char* what;
        std::shared_ptr<FakeAccessibleElement> target;
        bool typed;
    } cases[] = {
        // Counted as typed once the value shows it, however slowly it does.
        { "the value reads stale for a while after the write went in", field(true, true, slowToShow), true },
        // Not confirmed, so not counted as typed; but keys must not put it in a second time.
        { "the value cannot be read back after the write", unreadableAfterWrite(), false },
        // Sent, its answer came too late for the wait, and it went in all the same.
        { "the write's answer is lost", answerLost(), true },
    };
    for (const auto& c : cases) {
        TyperRig rig;
        rig.desktop.tree->focus(c.target);
        ASSERT_TRUE(rig.typer.beginSession("org.gnome.TextEditor")) << c.what;
        EXPECT_EQ(rig.typer.typeText("Send them to the"), c.typed) << c.what;
        // A later chunk stays on accessibility too.
        rig.typer.typeText(" team.");
        EXPECT_EQ(c.target->trueValue(), "Send them to the team.") << c.what;
        EXPECT_EQ(rig.keyChunks(), 0u) << c.what;
        rig.typer.endSession();
    }
}

TEST(AXThenKeystrokeTyper, AChunkTheToolkitDroppedGoesInAsKeysOnceAndTheApplicationStartsOnKeysAfter)
{
    TyperRig rig;
    auto target = field(true, false);
    rig.desktop.tree->focus(target);
    ASSERT_TRUE(rig.typer.beginSession("org.gnome.TextEditor"));
    // The toolkit answered the write and the field stayed empty the whole watch: nothing went in.
    EXPECT_TRUE(rig.typer.typeText("Send them to the"));
    EXPECT_TRUE(rig.typer.typeText(" team."));
    rig.typer.endSession();
    EXPECT_EQ(target->trueValue(), "Send them to the team.");
    EXPECT_EQ(target->selectedTextWrites().size(), 1u);
    EXPECT_EQ(rig.keyChunks(), 2u);

    // The next take in that application goes by keys from its first chunk.
    ASSERT_TRUE(rig.typer.beginSession("org.gnome.TextEditor"));
    EXPECT_TRUE(rig.typer.typeText(" Thanks."));
    rig.typer.endSession();
    EXPECT_EQ(target->selectedTextWrites().size(), 1u);
    EXPECT_EQ(target->trueValue(), "Send them to the team. Thanks.");

    // Another application still gets its chunks through accessibility.
    rig.desktop.front("org.kde.kate", FakeAccessibleElement::defaultProcessId + 1, 0x700002);
    auto other = field(true);
    rig.desktop.tree->focus(other);
    ASSERT_TRUE(rig.typer.beginSession("org.kde.kate"));
    EXPECT_TRUE(rig.typer.typeText("Hello"));
    rig.typer.endSession();
    EXPECT_EQ(other->selectedTextWrites().size(), 1u);
    EXPECT_EQ(other->trueValue(), "Hello");
    EXPECT_EQ(rig.keyChunks(), 3u);
}

TEST(AXThenKeystrokeTyper, AProgressiveTakeIntoASlowOrUnreadableFieldLandsOnce)
{
    const std::string answer = "The quarterly numbers look good. Send them to the team.";
    struct Case {
        const char* what;
        std::shared_ptr<FakeAccessibleElement> target;
        const char* inField;
        DictationCore::ProgressiveInsertOutcome::Kind kind;
        const char* typed;
    } cases[] = {
        { "the value shows each chunk late", field(true, true, slowToShow), answer.c_str(),
            DictationCore::ProgressiveInsertOutcome::Kind::completed, answer.c_str() },
        // Nothing counts as typed: the whole answer is what the take offers beside the field.
        { "the value cannot be read back", unreadableAfterWrite(), "The quarterly numbers look good. Send them to the",
            DictationCore::ProgressiveInsertOutcome::Kind::focusLost, "" },
    };
    for (const auto& c : cases) {
        TyperRig rig;
        rig.desktop.tree->focus(c.target);
        auto typer = std::make_shared<AXThenKeystrokeTyper>(rig.desktop.inserter, rig.keys);
        DictationCore::ProgressiveInsertEngine engine(
            typer, "the quarterly numbers look good send them to the team", "org.gnome.TextEditor", 12);
        engine.feed(answer);
        const auto outcome = engine.finish();
        EXPECT_EQ(c.target->trueValue(), c.inField) << c.what;
        EXPECT_EQ(rig.keyChunks(), 0u) << c.what;
        EXPECT_EQ(outcome.kind, c.kind) << c.what;
        EXPECT_EQ(outcome.text, c.typed) << c.what;
    }
}

// What the keystroke session learns (a password field, why it stopped, what the field lacks)
// reaches the caller; an accessibility session, which confirms every chunk itself, reports none.
TEST(AXThenKeystrokeTyper, PassesOnWhatTheKeystrokeSessionLearnedAboutItsField)
{
    {
        SCOPED_TRACE("a password field");
        TyperRig rig;
        rig.desktop.front("chromium");
        rig.desktop.tree->focus(FakeAccessibleElement::secureField());
        ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
        EXPECT_TRUE(rig.typer.sessionFieldIsPrivate());
        rig.desktop.keys->refuseCharacter(U'🚀');
        EXPECT_FALSE(rig.typer.typeText("horse 🚀"));
        EXPECT_EQ(rig.typer.lastStop(),
            (DictationCore::TypingStop { DictationCore::TypingStop::Reason::untypableCharacter, "🚀" }));
        rig.typer.endSession();
    }
    {
        SCOPED_TRACE("a field that drops a character");
        TyperRig rig;
        rig.desktop.front("firefox-esr");
        auto target = field(false);
        rig.desktop.tree->focus(target);
        ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
        rig.desktop.keys->dropCharacter(U'✓');
        EXPECT_TRUE(rig.typer.typeText("All checks passed ✓"));
        EXPECT_FALSE(rig.typer.sessionFieldIsPrivate());
        EXPECT_EQ(rig.typer.missingCharacter(), "✓");
        rig.typer.endSession();
    }
    {
        SCOPED_TRACE("an accessibility session");
        TyperRig rig;
        rig.desktop.tree->focus(field(true));
        ASSERT_TRUE(rig.typer.beginSession("org.gnome.TextEditor"));
        EXPECT_TRUE(rig.typer.typeText("All checks passed ✓"));
        EXPECT_EQ(rig.typer.missingCharacter(), std::nullopt);
        EXPECT_FALSE(rig.typer.sessionFieldIsPrivate());
        rig.typer.endSession();
    }
}
