#include "DictationCore/CGEventTyper.h"

#include <gtest/gtest.h>

#include "DictationCore/FakeAccessibilityTree.h"
#include "DictationCore/FakeFrontmostApplicationSource.h"
#include "DictationCore/FakeKeyEventSynthesizer.h"
#include "DictationCore/FakePasteboard.h"

using namespace DictationCore;
using DictationCore::FakeAccessibleElement;

namespace {

struct Rig {
    Rig()
    {
        keys->connect(tree, std::make_shared<DictationCore::FakePasteboard>());
        front("org.gnome.TextEditor");
    }
    static constexpr std::uint32_t window = 0x400001;
    void front(std::optional<std::string> identifier, pid_t pid = FakeAccessibleElement::defaultProcessId,
        std::uint32_t inWindow = window)
    {
        frontmost->setFrontmost(DictationCore::FrontmostApplication { std::move(identifier), pid, "app", inWindow });
    }
    std::vector<std::size_t> chunkSizes() const
    {
        std::vector<std::size_t> sizes;
        for (const auto& chunk : keys->postedChunks()) {
            sizes.push_back(chunk.size());
        }
        return sizes;
    }
    std::shared_ptr<DictationCore::FakeAccessibilityTree> tree
        = std::make_shared<DictationCore::FakeAccessibilityTree>();
    std::shared_ptr<DictationCore::FakeKeyEventSynthesizer> keys
        = std::make_shared<DictationCore::FakeKeyEventSynthesizer>();
    std::shared_ptr<DictationCore::FakeFrontmostApplicationSource> frontmost
        = std::make_shared<DictationCore::FakeFrontmostApplicationSource>();
    CGEventTyper typer { { tree, keys, frontmost } };
};

} // namespace

TEST(CGEventTyper, CutsTextIntoSixteenUnitChunksWithoutSplittingSurrogatePairs)
{
    const std::string astral = "\xF0\x9F\x98\x80"; // one character, two UTF-16 units
    struct Case {
        std::string text;
        std::vector<std::size_t> sizes;
    } cases[] = {
        { std::string(17, 'a'), { 16, 1 } },
        { std::string(15, 'a') + astral, { 15, 2 } },
        { std::string(14, 'a') + astral, { 16 } },
        { std::string(32, 'a'), { 16, 16 } },
        { "", {} },
    };
    for (const auto& c : cases) {
        std::vector<std::size_t> sizes;
        for (const auto& chunk : CGEventTyper::chunks(c.text)) {
            sizes.push_back(chunk.size());
        }
        EXPECT_EQ(sizes, c.sizes) << c.text;
    }
}

TEST(CGEventTyper, AcceptsAnElementByItsRoleAndTheFrontmostApplication)
{
    struct Case {
        const char* name;
        FakeAccessibleElement::Setup element;
        bool accepted;
    } cases[] = {
        { "text area not settable", { .role = "AXTextArea", .settable = false }, true },
        { "web area settable", { .role = "AXWebArea", .settable = true }, true },
        { "web area not settable", { .role = "AXWebArea", .settable = false }, false },
        { "other role settable", { .role = "AXCell", .settable = true }, true },
        { "other role not settable", { .role = "AXButton", .settable = false }, false },
        { "secure field", { .role = "AXTextField", .subrole = "AXSecureTextField" }, true },
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.tree->focus(FakeAccessibleElement::make(c.element));
        EXPECT_EQ(rig.typer.beginSession(std::nullopt), c.accepted) << c.name;
        // The caller learns that what it types goes into a password field.
        EXPECT_EQ(rig.typer.sessionFieldIsPrivate(), c.accepted && c.element.subrole == "AXSecureTextField") << c.name;
        rig.typer.endSession();
        EXPECT_FALSE(rig.typer.sessionFieldIsPrivate()) << c.name;
    }

    Rig rig;
    rig.tree->focus(FakeAccessibleElement::textField());
    EXPECT_FALSE(rig.typer.beginSession("org.kde.kate"));
    EXPECT_TRUE(rig.typer.beginSession("org.gnome.TextEditor"));
    rig.front(std::nullopt);
    EXPECT_FALSE(rig.typer.beginSession("org.gnome.TextEditor"));
    rig.frontmost->setFrontmost(std::nullopt);
    EXPECT_FALSE(rig.typer.beginSession(std::nullopt));
}

TEST(CGEventTyper, TypesOnlyIntoTheSessionElementWhileItHasTheFocus)
{
    Rig rig;
    auto field = FakeAccessibleElement::textField();
    rig.tree->focus(field);
    ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
    EXPECT_TRUE(rig.typer.typeText(""));
    EXPECT_TRUE(rig.keys->postedChunks().empty());
    EXPECT_TRUE(rig.typer.typeText(std::string(17, 'a')));
    EXPECT_EQ(rig.chunkSizes(), (std::vector<std::size_t> { 16, 1 }));

    auto other = FakeAccessibleElement::textField();
    rig.tree->focus(other);
    EXPECT_FALSE(rig.typer.typeText(""));
    EXPECT_FALSE(rig.typer.typeText("b"));
    rig.tree->focus(field);
    EXPECT_TRUE(rig.typer.typeText("b"));
    EXPECT_EQ(field->trueValue(), std::string(17, 'a') + "b");
    EXPECT_EQ(other->trueValue(), "");

    rig.typer.endSession();
    EXPECT_FALSE(rig.typer.typeText("c"));
}

TEST(CGEventTyper, AFailedEventEndsTheCallKeepingWhatWasPosted)
{
    Rig rig;
    auto field = FakeAccessibleElement::textField();
    rig.tree->focus(field);
    ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
    rig.keys->failTextAfter(1);
    EXPECT_FALSE(rig.typer.typeText(std::string(20, 'z')));
    EXPECT_EQ(field->trueValue(), std::string(16, 'z'));
}

TEST(CGEventTyper, NoKeyThatActsIsTypedAndEachFieldGetsTheLineBreakItTakes)
{
    using LineBreak = KeyEventSynthesizer::LineBreak;
    // A page's elements know their parents only while the page lives.
    std::vector<std::shared_ptr<FakeAccessibleElement>> pages;
    const auto inPage = [&pages](FakeAccessibleElement::Setup field) {
        auto page = FakeAccessibleElement::webArea(false);
        auto section = FakeAccessibleElement::widget("AXGroup");
        auto element = FakeAccessibleElement::make(field);
        page->addChild(section);
        section->addChild(element);
        pages.push_back(page);
        return element;
    };
    struct Case {
        const char* name;
        std::string app;
        std::shared_ptr<FakeAccessibleElement> field;
        std::string keys;
        std::vector<LineBreak> lineBreaks;
    } cases[] = {
        { "a native text view: Return", "org.gnome.gedit", FakeAccessibleElement::textArea(),
            "one two\u23CEthree\u23CE\u23CEfour",
            { LineBreak::returnKey, LineBreak::returnKey, LineBreak::returnKey } },
        { "a textarea in a page: Shift+Return", "org.example.Electron", inPage({ .role = "AXTextArea", .value = "" }),
            "one two\u21E7\u23CEthree\u21E7\u23CE\u21E7\u23CEfour",
            { LineBreak::shiftReturn, LineBreak::shiftReturn, LineBreak::shiftReturn } },
        { "a settable web area (contenteditable): Shift+Return", "org.example.Electron",
            FakeAccessibleElement::webArea(true), "one two\u21E7\u23CEthree\u21E7\u23CE\u21E7\u23CEfour",
            { LineBreak::shiftReturn, LineBreak::shiftReturn, LineBreak::shiftReturn } },
        { "any field of a browser: Shift+Return", "chromium", FakeAccessibleElement::textArea(),
            "one two\u21E7\u23CEthree\u21E7\u23CE\u21E7\u23CEfour",
            { LineBreak::shiftReturn, LineBreak::shiftReturn, LineBreak::shiftReturn } },
        { "a field of one line: spaces", "org.gnome.gedit", FakeAccessibleElement::textField(), "one two three  four",
            {} },
        { "an <input> in a page: spaces", "chromium",
            inPage({ .role = "AXTextField", .value = "", .singleLine = true }), "one two three  four", {} },
        { "a terminal known by name: spaces", "org.kde.konsole", FakeAccessibleElement::textArea(),
            "one two three  four", {} },
        { "a terminal known by its screen: spaces", "com.gexperts.Tilix", FakeAccessibleElement::terminalScreen(),
            "one two three  four", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.front(c.app);
        rig.tree->focus(c.field);
        ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
        // A tab is a space everywhere: the Tab key would move the focus to the next control.
        EXPECT_TRUE(rig.typer.typeText("one\ttwo\nthree\r\n\nfour"));
        EXPECT_EQ(rig.keys->postedKeys(), c.keys);
        EXPECT_EQ(rig.keys->postedLineBreaks(), c.lineBreaks);
        for (const auto& chunk : rig.keys->postedChunks()) {
            EXPECT_EQ(chunk.find_first_of(u"\t\n\r"), std::u16string::npos);
        }
    }

    // Control characters and bidirectional controls never reach the field.
    Rig rig;
    auto field = FakeAccessibleElement::textArea();
    rig.tree->focus(field);
    ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
    EXPECT_TRUE(rig.typer.typeText("echo \x1b[31mhi\x07 \u202Egnp.exe"));
    EXPECT_EQ(field->trueValue(), "echo [31mhi gnp.exe");
}

TEST(CGEventTyper, TheFocusIsCheckedBeforeEveryChunkAndTypingStopsAtTheFirstThatWouldGoElsewhere)
{
    struct Case {
        const char* name;
        std::function<void(Rig&)> move;
    } cases[] = {
        { "another window", [](Rig& rig) { rig.front("debian-xterm", 5151, 0x500001); } },
        { "another field", [](Rig& rig) { rig.tree->focus(FakeAccessibleElement::textField()); } },
        // The window manager moved the keyboard focus before the active window reads as changed:
        // the keys are posted only into the session's window.
        { "the keyboard focus in another window", [](Rig& rig) { rig.keys->setFocusedWindow(0x500001); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        auto field = FakeAccessibleElement::textArea();
        rig.tree->focus(field);
        ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
        rig.keys->afterChunks(2, [&rig, move = c.move] { move(rig); });
        // One call of 10 chunks: only the two before the move are typed.
        EXPECT_FALSE(rig.typer.typeText(std::string(160, 'a')));
        EXPECT_EQ(rig.chunkSizes(), (std::vector<std::size_t> { 16, 16 }));
        EXPECT_EQ(field->trueValue(), std::string(32, 'a'));
    }

    // A line break key is not posted after the focus moved either.
    Rig rig;
    rig.tree->focus(FakeAccessibleElement::textArea());
    ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
    rig.keys->afterChunks(1, [&rig] { rig.front("debian-xterm", 5151, 0x500001); });
    EXPECT_FALSE(rig.typer.typeText("ls\nrm -rf build"));
    EXPECT_TRUE(rig.keys->postedLineBreaks().empty());
    EXPECT_EQ(rig.keys->postedKeys(), "ls");
}

TEST(CGEventTyper, ASessionTypesAtMostAScreenful)
{
    Rig rig;
    auto field = FakeAccessibleElement::textArea();
    rig.tree->focus(field);
    ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
    EXPECT_TRUE(rig.typer.typeText(std::string(1500, 'a')));
    EXPECT_TRUE(rig.typer.typeText(std::string(500, 'b')));
    EXPECT_FALSE(rig.typer.typeText("c")) << "the 2 001st character";
    EXPECT_EQ(field->trueValue()->size(), 2000u);

    // Forty lines, and not one more.
    Rig lines;
    lines.tree->focus(FakeAccessibleElement::textArea());
    ASSERT_TRUE(lines.typer.beginSession(std::nullopt));
    for (int line = 1; line < 40; ++line) {
        EXPECT_TRUE(lines.typer.typeText("line\n")) << line;
    }
    EXPECT_TRUE(lines.typer.typeText("the fortieth"));
    EXPECT_FALSE(lines.typer.typeText("\none more"));
    EXPECT_EQ(lines.keys->postedLineBreaks().size(), 39u);

    // A new session counts afresh.
    rig.typer.endSession();
    ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
    EXPECT_TRUE(rig.typer.typeText("c"));
}

TEST(CGEventTyper, TypesOnlyWhileTheSessionWindowIsActiveAndItsElementBelongsToIt)
{
    Rig rig;
    auto field = FakeAccessibleElement::textArea();
    rig.tree->focus(field);
    ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
    EXPECT_TRUE(rig.typer.typeText("one "));

    // Another window of the same application comes to the front: the element the session began
    // on may still read as focused there, but the keys would go to the other window.
    rig.front("org.gnome.TextEditor", FakeAccessibleElement::defaultProcessId, 0x400002);
    EXPECT_FALSE(rig.typer.typeText("two "));
    EXPECT_FALSE(rig.typer.targetStillFocused());
    // Another application in front while the old element still answers as focused.
    rig.front("debian-xterm", 5151, 0x500001);
    EXPECT_FALSE(rig.typer.typeText("three "));
    rig.front("org.gnome.TextEditor");
    EXPECT_TRUE(rig.typer.targetStillFocused());
    EXPECT_TRUE(rig.typer.typeText("four"));
    EXPECT_EQ(field->trueValue(), "one four");

    // No session opens on an element that is not the active window's process's, or without an
    // active window.
    Rig stale;
    stale.tree->focus(FakeAccessibleElement::make({ .role = "AXTextArea", .settable = true, .processId = 999 }));
    EXPECT_FALSE(stale.typer.beginSession(std::nullopt));
    stale.tree->focus(
        FakeAccessibleElement::make({ .role = "AXTextArea", .settable = true, .processId = std::nullopt }));
    EXPECT_FALSE(stale.typer.beginSession(std::nullopt));
    stale.frontmost->setFrontmost(DictationCore::FrontmostApplication {
        "org.gnome.TextEditor", FakeAccessibleElement::defaultProcessId, "app", std::nullopt });
    stale.tree->focus(FakeAccessibleElement::textArea());
    EXPECT_FALSE(stale.typer.beginSession(std::nullopt));
}

TEST(CGEventTyper, AFieldOfOneLineGetsSpacesForLineBreaksAndATerminalTypesNone)
{
    Rig rig;
    auto entry = FakeAccessibleElement::textField();
    rig.tree->focus(entry);
    ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
    EXPECT_TRUE(rig.typer.typesLineBreaks());
    EXPECT_TRUE(rig.typer.typeText("one\ntwo\r\nthree"));
    EXPECT_EQ(entry->trueValue(), "one two three");

    Rig terminal;
    terminal.front("debian-xterm");
    terminal.tree->focus(FakeAccessibleElement::terminalScreen());
    ASSERT_TRUE(terminal.typer.beginSession(std::nullopt));
    EXPECT_FALSE(terminal.typer.typesLineBreaks());
    terminal.typer.endSession();
    EXPECT_TRUE(terminal.typer.typesLineBreaks());
}

// The caller learns why typing stopped, so its panel can say so: a character the window cannot
// take (named), a screenful, or else a focus move.
TEST(CGEventTyper, SaysWhyTypingStopped)
{
    using Reason = TypingStop::Reason;
    {
        SCOPED_TRACE("a character the window cannot take");
        Rig rig;
        auto field = FakeAccessibleElement::textArea();
        rig.tree->focus(field);
        ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
        rig.keys->refuseCharacter(U'🚀');
        EXPECT_FALSE(rig.typer.typeText("Launch day 🚀 is Friday"));
        EXPECT_EQ(rig.typer.lastStop(), (TypingStop { Reason::untypableCharacter, "🚀" }));
        EXPECT_EQ(rig.keys->postedKeys(), "Launch day ");
        // The next call that goes through leaves no reason behind.
        EXPECT_TRUE(rig.typer.typeText(" on time"));
        EXPECT_EQ(rig.typer.lastStop(), TypingStop {});
    }
    {
        SCOPED_TRACE("a screenful");
        Rig rig;
        rig.tree->focus(FakeAccessibleElement::textArea());
        ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
        EXPECT_TRUE(rig.typer.typeText(std::string(2000, 'a')));
        EXPECT_FALSE(rig.typer.typeText("b"));
        EXPECT_EQ(rig.typer.lastStop().reason, Reason::screenful);
    }
    {
        SCOPED_TRACE("the focus moved");
        Rig rig;
        rig.tree->focus(FakeAccessibleElement::textArea());
        ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
        rig.keys->refuseCharacter(U'🚀');
        rig.keys->afterChunks(1, [&rig] { rig.tree->focus(FakeAccessibleElement::textField()); });
        // The move comes before the refused character: the move is the reason.
        EXPECT_FALSE(rig.typer.typeText(std::string(16, 'a') + " 🚀"));
        EXPECT_EQ(rig.typer.lastStop().reason, Reason::focusMoved);
    }
}

TEST(CGEventTyper, NamesTheFirstTypedCharacterTheFieldDoesNotShow)
{
    const struct {
        const char* typed;
        const char* value;
        std::optional<std::string> missing;
    } cases[] = {
        { "All checks passed \u2713", "All checks passed \u2713", std::nullopt },
        { "All checks passed \u2713", "Note: All checks passed", "\u2713" },
        { "Ship it \U0001F680 today", "Ship it  today", "\U0001F680" },
        // White space is the field's own business: a line break may show as a paragraph, and
        // an emoji may come with a zero-width no-break space (Firefox).
        { "one\ntwo three", "one two\nthree", std::nullopt },
        { "See you there! \U0001F389 \u4F60\u597D", "See you there! \U0001F389\uFEFF \u4F60\u597D", std::nullopt },
        { "See you there! \U0001F389 \u4F60\u597D", "See you there! \uFEFF \u4F60\u597D", "\U0001F389" },
        // A field that shows none of it says nothing either way.
        { "hello there", "something else", std::nullopt },
        { "", "anything", std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CGEventTyper::firstMissing(c.typed, c.value), c.missing) << c.typed << " / " << c.value;
    }

    // In a session: read back after the keys, never typed into again.
    Rig rig;
    auto field = FakeAccessibleElement::textArea();
    rig.tree->focus(field);
    ASSERT_TRUE(rig.typer.beginSession(std::nullopt));
    rig.keys->dropCharacter(U'\u2713');
    EXPECT_TRUE(rig.typer.typeText("All checks passed \u2713"));
    const auto keys = rig.keys->postedKeys();
    EXPECT_EQ(rig.typer.missingCharacter(), "\u2713");
    EXPECT_EQ(rig.keys->postedKeys(), keys);

    // Every character there; and a password field or a terminal is not read back.
    for (const auto& element : { FakeAccessibleElement::textArea(), FakeAccessibleElement::secureField(),
             FakeAccessibleElement::terminalScreen("$ ") }) {
        Rig other;
        other.tree->focus(element);
        ASSERT_TRUE(other.typer.beginSession(std::nullopt));
        EXPECT_TRUE(other.typer.typeText("All checks passed"));
        EXPECT_EQ(other.typer.missingCharacter(), std::nullopt);
    }
    Rig secret;
    secret.tree->focus(FakeAccessibleElement::secureField());
    ASSERT_TRUE(secret.typer.beginSession(std::nullopt));
    secret.keys->dropCharacter(U'\u2713');
    EXPECT_TRUE(secret.typer.typeText("horse \u2713"));
    EXPECT_EQ(secret.typer.missingCharacter(), std::nullopt) << "a password field is never read";
}

namespace {

// Sleeps not at all, and counts; `onSleep` runs at each sleep (a field catching up).
struct CountingSleeper final : Support::Sleeper {
    bool sleep(Support::Clock::Duration, std::stop_token) override
    {
        ++sleeps;
        if (onSleep) {
            onSleep(sleeps);
        }
        return true;
    }
    int sleeps = 0;
    std::function<void(int)> onSleep;
};

} // namespace

TEST(CGEventTyper, AFieldIsReadBackUntilItCatchesUpAndNotJudgedWhenItShowsNothing)
{
    for (const bool catchesUp : { true, false }) {
        SCOPED_TRACE(catchesUp ? "shows the keys after three pauses" : "never shows them");
        Rig rig;
        auto sleeper = std::make_shared<CountingSleeper>();
        CGEventTyper typer { { rig.tree, rig.keys, rig.frontmost, sleeper } };
        auto field = FakeAccessibleElement::textArea();
        rig.tree->focus(field);
        ASSERT_TRUE(typer.beginSession(std::nullopt));
        rig.keys->dropCharacter(U'\u2713');
        EXPECT_TRUE(typer.typeText("All checks passed \u2713"));
        const auto landed = field->trueValue();
        field->setTrueValue("");
        sleeper->onSleep = [&](int sleeps) {
            if (catchesUp && sleeps == 3) {
                field->setTrueValue(landed);
            }
        };
        EXPECT_EQ(typer.missingCharacter(), catchesUp ? std::optional<std::string>("\u2713") : std::nullopt);
        // A field that showed nothing is given up after five readings; one that caught up is
        // watched a little longer, for the character that might still come.
        EXPECT_EQ(sleeper->sleeps, catchesUp ? 14 : 4);
    }
}
