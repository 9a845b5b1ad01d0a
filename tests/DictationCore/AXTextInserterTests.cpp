#include "DictationCore/AXTextInserter.h"

#include <atomic>
#include <gtest/gtest.h>

#include "DictationCore/MockTextInserter.h"
#include "DictationCore/ProgressiveAppendBatcher.h"
#include "DictationCore/WebAreaFallbackRule.h"
#include "DictationDesktop.h"
#include "Support/Log.h"

using namespace DictationCore;
using DictationCore::FakeAccessibleElement;
using DictationCoreTests::DictationDesktop;
using Chord = DictationCore::KeyEventSynthesizer::PasteChord;

TEST(AXTextInserter, ChoosesThePathByTheFocusedElementsRole)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<FakeAccessibleElement>()> make;
        const char* path;
        InsertionOutcome outcome;
    } cases[] = {
        { "text field", [] { return FakeAccessibleElement::textField("Hi "); }, "ax-verified",
            InsertionOutcome::inserted("org.gnome.TextEditor") },
        { "text area whose value is not settable",
            [] { return FakeAccessibleElement::make({ .role = "AXTextArea", .value = "", .settable = false }); },
            "ax-verified", InsertionOutcome::inserted("org.gnome.TextEditor") },
        { "password field gets keys", [] { return FakeAccessibleElement::secureField(); }, "typed",
            InsertionOutcome::inserted("org.gnome.TextEditor") },
        { "settable web area", [] { return FakeAccessibleElement::webArea(true); }, "ax-verified",
            InsertionOutcome::inserted("org.gnome.TextEditor") },
        { "web area with nothing editable", [] { return FakeAccessibleElement::webArea(false); }, "web-fallback",
            InsertionOutcome::pasteFailed() },
        { "button outside any page", [] { return FakeAccessibleElement::widget("AXButton"); }, "notepad",
            InsertionOutcome::routedToNotepad() },
        { "settable other role",
            [] { return FakeAccessibleElement::make({ .role = "AXCell", .value = "", .settable = true }); },
            "ax-verified", InsertionOutcome::inserted("org.gnome.TextEditor") },
    };
    for (const auto& c : cases) {
        DictationDesktop desktop;
        desktop.front("org.gnome.TextEditor");
        desktop.tree->focus(c.make());
        EXPECT_EQ(desktop.inserter->insert("hello"), c.outcome) << c.name;
        EXPECT_EQ(desktop.lastPath(), c.path) << c.name;
    }
}

TEST(AXTextInserter, WithoutFocusOrFrontmostApplicationTheTextGoesToTheNotepad)
{
    Support::Log::Capture log;
    DictationDesktop desktop;
    desktop.tree->setTrusted(false);
    desktop.front("org.gnome.TextEditor");
    EXPECT_EQ(desktop.inserter->insert("hello"), InsertionOutcome::routedToNotepad());
    EXPECT_TRUE(log.contains("Corvelle insert path=notepad app=org.gnome.TextEditor (no text field)"));

    desktop.frontmost->setFrontmost(std::nullopt);
    EXPECT_EQ(desktop.inserter->insert("hello"), InsertionOutcome::routedToNotepad());
    EXPECT_TRUE(log.contains("Corvelle focus role=nil sub=nil settable=n field=n webAncestor=n app=?"));
    EXPECT_TRUE(log.contains("Corvelle insert path=notepad app=? (no text field)"));
    EXPECT_TRUE(desktop.keys->postedChords().empty());
}

TEST(AXTextInserter, AWebAreaIsNudgedOnEveryAttemptAndItsSurfacedFieldAdopted)
{
    DictationDesktop desktop;
    desktop.front("org.chromium.Chromium");
    desktop.tree->focus(FakeAccessibleElement::webArea(false));
    EXPECT_EQ(desktop.inserter->insert("hello"), InsertionOutcome::pasteFailed());
    EXPECT_EQ(desktop.inserter->insert("hello"), InsertionOutcome::pasteFailed());
    using Hint = DictationCore::AccessibilityTree::ApplicationHint;
    constexpr pid_t pid = FakeAccessibleElement::defaultProcessId;
    const std::vector<DictationCore::FakeAccessibilityTree::Hint> expected { { pid, Hint::manualAccessibility },
        { pid, Hint::enhancedUserInterface }, { pid, Hint::manualAccessibility },
        { pid, Hint::enhancedUserInterface } };
    EXPECT_EQ(desktop.tree->hints(), expected);

    auto field = FakeAccessibleElement::textField();
    desktop.tree->focus(FakeAccessibleElement::webArea(false));
    desktop.tree->moveFocusAfterReads(3, field);
    EXPECT_EQ(desktop.inserter->insert("hello"), InsertionOutcome::inserted("org.chromium.Chromium"));
    EXPECT_EQ(field->trueValue(), "hello");
}

TEST(AXTextInserter, ABrowserWhoseFocusStillRestsOnItsWindowGetsTheTextInThePageFieldThatSurfaces)
{
    DictationDesktop desktop;
    desktop.front("chromium");
    auto field = FakeAccessibleElement::textArea();
    desktop.tree->focus(FakeAccessibleElement::widget("AXGroup"));
    desktop.tree->moveFocusAfterReads(3, field);
    EXPECT_EQ(desktop.inserter->insert("one\ntwo"), InsertionOutcome::inserted("chromium"));
    EXPECT_EQ(field->trueValue(), "one\ntwo");
    EXPECT_TRUE(desktop.keys->postedChords().empty());
}

// Firefox's contenteditable element is a group that takes text: it is the field, and the insert
// does not wait for another element to surface.
TEST(AXTextInserter, ABrowserGroupThatTakesTextIsTheFieldItself)
{
    DictationDesktop desktop;
    desktop.front("firefox-esr");
    auto editable = FakeAccessibleElement::widget("AXGroup", true);
    desktop.tree->focus(editable);
    const auto reads = desktop.tree->focusReads();
    EXPECT_EQ(desktop.inserter->insert("hello"), InsertionOutcome::inserted("firefox-esr"));
    EXPECT_EQ(desktop.lastPath(), "paste");
    EXPECT_TRUE(desktop.tree->hints().empty()) << "no nudge";
    EXPECT_LE(desktop.tree->focusReads() - reads, 2u) << "no polling for another element";
}

TEST(AXTextInserter, AnElementInsideAPageIsPastedAndTheClipboardComesBackAfterTheSlowDelay)
{
    DictationDesktop desktop;
    desktop.front("firefox");
    auto page = FakeAccessibleElement::webArea(false);
    auto group = FakeAccessibleElement::widget("AXGroup");
    auto button = FakeAccessibleElement::widget("AXButton");
    page->addChild(group);
    group->addChild(button);
    desktop.tree->focus(button);
    desktop.pasteboard->copyFromElsewhere({ { { "text/plain;charset=utf-8", "mine" } } });

    EXPECT_EQ(desktop.inserter->insert("hello"), InsertionOutcome::inserted("firefox"));
    EXPECT_EQ(desktop.lastPath(), "paste");
    EXPECT_EQ(desktop.pasteboard->string(), "hello");
    desktop.settle(1.49);
    EXPECT_EQ(desktop.pasteboard->string(), "hello");
    desktop.settle(0.01);
    EXPECT_EQ(desktop.pasteboard->string(), "mine");
}

TEST(AXTextInserter, RestoresTheClipboardUnlessSomeoneElseWroteToItMeanwhile)
{
    struct Case {
        const char* name;
        std::optional<std::string> app;
        double delay;
        bool clipboardManager;
        bool copyMeanwhile;
        std::string expected;
    } cases[] = {
        { "standard delay", "org.gnome.TextEditor", 0.7, false, false, "mine" },
        { "slow application", "com.discordapp.Discord", 1.5, false, false, "mine" },
        { "clipboard manager re-owned our text", "org.gnome.TextEditor", 0.7, true, false, "mine" },
        { "the user copied something meanwhile", "org.gnome.TextEditor", 0.7, false, true, "theirs" },
    };
    for (const auto& c : cases) {
        DictationDesktop desktop;
        desktop.front(c.app);
        desktop.tree->focus(
            FakeAccessibleElement::make({ .role = "AXTextField", .value = "", .settable = true, .writesLand = false }));
        desktop.pasteboard->copyFromElsewhere({ { { "text/plain;charset=utf-8", "mine" } } });
        desktop.pasteboard->setClipboardManager(c.clipboardManager);
        ASSERT_EQ(desktop.inserter->insert("hello").kind, InsertionOutcome::Kind::inserted) << c.name;
        if (c.copyMeanwhile) {
            desktop.pasteboard->copyFromElsewhere({ { { "text/plain;charset=utf-8", "theirs" } } });
        }
        desktop.settle(c.delay - 0.05);
        if (!c.copyMeanwhile) {
            EXPECT_EQ(desktop.pasteboard->string(), "hello") << c.name;
        }
        desktop.settle(0.05);
        EXPECT_EQ(desktop.pasteboard->string(), c.expected) << c.name;
    }
}

TEST(AXTextInserter, AStaleReadAfterALandedWriteDoesNotInsertTheTextTwice)
{
    DictationDesktop desktop;
    desktop.front("org.kde.kate");
    auto field = FakeAccessibleElement::make(
        { .role = "AXTextArea", .value = "Dear team, ", .settable = true, .staleReadsAfterWrite = 2 });
    desktop.tree->focus(field);
    EXPECT_EQ(desktop.inserter->insert("see you soon"), InsertionOutcome::inserted("org.kde.kate"));
    EXPECT_EQ(desktop.lastPath(), "ax-verified");
    EXPECT_EQ(field->trueValue(), "Dear team, see you soon");
    EXPECT_TRUE(desktop.keys->postedChords().empty());

    // A field slower to show it than a few reads still gets it once.
    auto slow = FakeAccessibleElement::make(
        { .role = "AXTextArea", .value = "Dear team, ", .settable = true, .staleReadsAfterWrite = 10 });
    desktop.tree->focus(slow);
    EXPECT_EQ(desktop.inserter->insert("see you soon"), InsertionOutcome::inserted("org.kde.kate"));
    EXPECT_EQ(desktop.lastPath(), "ax-verified");
    EXPECT_EQ(slow->trueValue(), "Dear team, see you soon");
    EXPECT_TRUE(desktop.keys->postedChords().empty());

    // A write that really did not land is still pasted, once; that application's next take is
    // pasted without being written first.
    auto deaf
        = FakeAccessibleElement::make({ .role = "AXTextArea", .value = "x", .settable = true, .writesLand = false });
    desktop.tree->focus(deaf);
    EXPECT_EQ(desktop.inserter->insert("hi"), InsertionOutcome::inserted("org.kde.kate"));
    EXPECT_EQ(desktop.lastPath(), "paste");
    EXPECT_EQ(deaf->trueValue(), "x hi");
    EXPECT_EQ(desktop.inserter->insert(" again"), InsertionOutcome::inserted("org.kde.kate"));
    EXPECT_EQ(desktop.lastPath(), "paste");
    EXPECT_EQ(deaf->trueValue(), "x hi again");
    EXPECT_EQ(deaf->selectedTextWrites().size(), 1u);

    // A write whose answer came too late is not followed by a paste: in once when the field
    // shows it, kept for the user when it never does (in an application that kept its writes).
    desktop.front("org.gnome.TextEditor");
    for (const bool lands : { true, false }) {
        auto late = FakeAccessibleElement::make({ .role = "AXTextArea",
            .value = "x",
            .settable = true,
            .writesLand = lands,
            .staleReadsAfterWrite = 10,
            .writeAnswerLost = true });
        desktop.tree->focus(late);
        const auto chords = desktop.keys->postedChords().size();
        const auto outcome = desktop.inserter->insert("hi");
        EXPECT_EQ(outcome.kind, lands ? InsertionOutcome::Kind::inserted : InsertionOutcome::Kind::pasteFailed);
        EXPECT_EQ(desktop.keys->postedChords().size(), chords);
        EXPECT_EQ(late->trueValue(), lands ? "x hi" : "x");
    }
}

// Firefox says yes to a write into a page's field and keeps nothing of it: its first take is
// pasted at once, as its later ones are, without a write first or the watch for it, by every
// name Firefox goes by; an append session is never begun in it.
TEST(AXTextInserter, FirefoxsFirstTakeIsPastedWithoutAWriteThatWouldNeverShow)
{
    for (const char* firefox : { "firefox-esr", "firefox", "org.mozilla.firefox" }) {
        SCOPED_TRACE(firefox);
        DictationDesktop desktop;
        desktop.front(firefox);
        auto field
            = FakeAccessibleElement::make({ .role = "AXTextField", .value = "", .settable = true, .writesLand = false });
        desktop.tree->focus(field);
        EXPECT_FALSE(desktop.inserter->beginAppendSession(std::nullopt));
        EXPECT_EQ(desktop.inserter->insert("hello"), InsertionOutcome::inserted(firefox));
        EXPECT_EQ(desktop.lastPath(), "paste");
        EXPECT_EQ(field->trueValue(), "hello");
        EXPECT_TRUE(field->selectedTextWrites().empty());
    }
}

TEST(AXTextInserter, AValueReadableOnlyAfterTheWriteConfirmsIt)
{
    DictationDesktop desktop;
    desktop.front("org.gnome.TextEditor");
    auto field = FakeAccessibleElement::make(
        { .role = "AXTextField", .value = "", .settable = true, .readableOnlyAfterWrite = true });
    desktop.tree->focus(field);
    EXPECT_EQ(desktop.inserter->insert("ok"), InsertionOutcome::inserted("org.gnome.TextEditor"));
    EXPECT_EQ(desktop.lastPath(), "ax-verified");
}

TEST(AXTextInserter, ATerminalGetsKeysOnlyWithASpaceForEachLineBreakAndNeverThePaste)
{
    // A terminal known by its application, one known only by its screen, and xterm, which
    // exposes no element at all.
    struct Case {
        std::string app;
        std::shared_ptr<FakeAccessibleElement> screen;
        bool confirmed;
    };
    for (const auto& [app, terminal, confirmed] :
        { Case { "org.gnome.Terminal", FakeAccessibleElement::textArea("$ "), true },
            Case { "com.gexperts.Tilix", FakeAccessibleElement::terminalScreen("$ "), true },
            Case { "debian-xterm", nullptr, false } }) {
        SCOPED_TRACE(app);
        DictationDesktop desktop;
        desktop.front(app);
        desktop.startTake();
        desktop.tree->focus(terminal);
        desktop.pasteboard->copyFromElsewhere({ { { "text/plain;charset=utf-8", "copied" } } });
        const auto primary = desktop.pasteboard->primary();
        primary->copyFromElsewhere({ { { "text/plain;charset=utf-8", "selected" } } });
        const auto delivered = [&](bool lineBreaks) {
            auto outcome = confirmed ? InsertionOutcome::inserted(app) : InsertionOutcome::typedUnconfirmed(app);
            return lineBreaks ? outcome.withLineBreaksAsSpaces() : outcome;
        };

        EXPECT_EQ(desktop.inserter->insert("echo one\ntouch FILE\n"), delivered(true));
        EXPECT_EQ(desktop.keys->postedKeys(), "echo one touch FILE ");
        EXPECT_TRUE(desktop.keys->postedLineBreaks().empty()) << "no Return";
        EXPECT_TRUE(desktop.keys->postedChords().empty()) << "no paste";
        EXPECT_EQ(desktop.pasteboard->string(), "copied");
        EXPECT_EQ(primary->string(), "selected");

        // One line is typed as keys too; the outcome then says nothing was flattened. The
        // terminal's accessible text (the shell's input) is never written.
        EXPECT_EQ(desktop.inserter->insert(" --amend"), delivered(false));
        EXPECT_EQ(desktop.lastPath(), confirmed ? "typed" : "typed-unconfirmed");
        if (terminal) {
            EXPECT_TRUE(terminal->selectedTextWrites().empty());
            EXPECT_EQ(terminal->trueValue(), "$ echo one touch FILE --amend");
        }
    }
}

TEST(AXTextInserter, KeysStopAtTheFirstChunkAfterTheFocusMovedAndTheTakeIsKept)
{
    // 150 lines of 40 characters would be far past a screenful; 30 lines keep to keys.
    std::string text;
    for (int line = 0; line < 30; ++line) {
        text += "echo line " + std::to_string(line) + " of the reply here\n";
    }
    struct Case {
        const char* name;
        std::string app;
        std::shared_ptr<FakeAccessibleElement> focused;
        // What the user does after the third chunk.
        std::function<void(DictationDesktop&)> move;
    } cases[] = {
        { "xterm: another window comes to the front", "debian-xterm", nullptr,
            [](DictationDesktop& desktop) { desktop.front("org.gnome.TextEditor", 5252, 0x700001); } },
        { "a terminal's screen: the focus moves to another element of it", "org.gnome.Terminal",
            FakeAccessibleElement::terminalScreen(),
            [](DictationDesktop& desktop) { desktop.tree->focus(FakeAccessibleElement::textField()); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Support::Log::Capture log;
        DictationDesktop desktop;
        desktop.startTakeIn(c.app, c.focused);
        desktop.keys->afterChunks(3, [&desktop, move = c.move] { move(desktop); });
        EXPECT_EQ(desktop.inserter->insert(text), InsertionOutcome::pasteFailed());
        EXPECT_EQ(desktop.keys->postedChunks().size(), 3u) << "nothing after the focus moved";
        EXPECT_EQ(desktop.lastPath(), "focus-moved");
        EXPECT_TRUE(log.contains("(the focus moved while typing, the rest not typed)"));
    }
}

TEST(AXTextInserter, MoreThanAScreenfulIsNeverTypedAsKeys)
{
    const std::string longLine(2001, 'x');
    std::string manyLines = "one";
    for (int line = 0; line < 40; ++line) {
        manyLines += "\nmore";
    }
    struct Case {
        const char* name;
        std::string app;
        std::shared_ptr<FakeAccessibleElement> focused;
        std::string text;
        InsertionOutcome outcome;
        const char* path;
    } cases[] = {
        { "2 001 characters into xterm", "debian-xterm", nullptr, longLine, InsertionOutcome::pasteFailed(),
            "too-long-for-keys" },
        { "41 lines into a terminal's screen", "org.gnome.Terminal", FakeAccessibleElement::terminalScreen(), manyLines,
            InsertionOutcome::pasteFailed(), "too-long-for-keys" },
        { "41 lines into a password field", "org.gnome.TextEditor", FakeAccessibleElement::secureField(), manyLines,
            InsertionOutcome::pasteFailed(), "too-long-for-keys" },
        { "2 000 characters into xterm are typed", "debian-xterm", nullptr, std::string(2000, 'x'),
            InsertionOutcome::typedUnconfirmed("debian-xterm"), "typed-unconfirmed" },
        { "a field that takes it through accessibility", "org.gnome.TextEditor", FakeAccessibleElement::textArea(),
            manyLines, InsertionOutcome::inserted("org.gnome.TextEditor"), "ax-verified" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DictationDesktop desktop;
        desktop.front(c.app);
        desktop.startTake();
        desktop.tree->focus(c.focused);
        const auto outcome = desktop.inserter->insert(c.text);
        EXPECT_EQ(outcome, c.outcome);
        // Not typed, and still the caller learns the field was a password field.
        EXPECT_EQ(outcome.privateField, c.focused && c.focused->attributes().subrole == "AXSecureTextField");
        EXPECT_EQ(desktop.lastPath(), c.path);
        if (c.outcome.kind == InsertionOutcome::Kind::pasteFailed) {
            EXPECT_TRUE(desktop.keys->postedChunks().empty());
            EXPECT_TRUE(desktop.keys->postedChords().empty());
        }
    }
}

TEST(AXTextInserter, APasswordFieldGetsKeysOnlyAndTheClipboardIsNeverWritten)
{
    struct Case {
        const char* name;
        FakeAccessibleElement::Setup field;
    } cases[] = {
        { "a secure field that hides its value",
            { .role = "AXTextField",
                .subrole = "AXSecureTextField",
                .value = std::nullopt,
                .settable = true,
                .valueHidden = true } },
        { "a secure field whose accessible writes would land",
            { .role = "AXTextField", .subrole = "AXSecureTextField", .value = "", .settable = true } },
        { "a browser's <input type=password> without an editable text",
            { .role = "AXTextField",
                .subrole = "AXSecureTextField",
                .value = "",
                .settable = false,
                .acceptsWrites = false,
                .singleLine = true } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DictationDesktop desktop;
        desktop.front("chromium");
        auto field = FakeAccessibleElement::make(c.field);
        desktop.tree->focus(field);
        const auto before = desktop.pasteboard->changeCount();
        const auto outcome = desktop.inserter->insert("correct\thorse\nbattery", [] {});
        EXPECT_EQ(outcome, InsertionOutcome::inserted("chromium"));
        EXPECT_TRUE(outcome.privateField) << "the caller learns it was a password field";
        EXPECT_EQ(desktop.lastPath(), "typed");
        EXPECT_EQ(desktop.keys->postedKeys(), "correct horse battery") << "no Tab, no Return";
        EXPECT_TRUE(field->selectedTextWrites().empty()) << "not through accessibility either";
        EXPECT_TRUE(desktop.keys->postedChords().empty());
        EXPECT_EQ(desktop.pasteboard->changeCount(), before) << "the clipboard is never written";
        EXPECT_FALSE(desktop.inserter->beginAppendSession(std::nullopt)) << "progressive typing goes by keys";
    }
}

TEST(AXTextInserter, AWindowWithoutAnAccessibleFieldGetsTheTextAsKeysWithoutAReturn)
{
    using Outcome = InsertionOutcome;
    struct Case {
        const char* name;
        std::string app;
        std::shared_ptr<FakeAccessibleElement> focused; // null: the window exposes nothing
        std::string text;
        Outcome outcome;
        std::vector<std::u16string> chunks;
        std::vector<Chord> chords;
    } cases[] = {
        { "xterm, one line", "debian-xterm", nullptr, "ls -la", Outcome::typedUnconfirmed("debian-xterm"),
            { u"ls -la" }, {} },
        { "editor drawing its own text, line break as a space", "org.kde.kate", nullptr, "Dear team,\nhello",
            Outcome::typedUnconfirmed("org.kde.kate").withLineBreaksAsSpaces(), { u"Dear team, hello" }, {} },
        { "only a panel of the window", "emacs", FakeAccessibleElement::widget("AXGroup"), "one\ntwo",
            Outcome::typedUnconfirmed("emacs").withLineBreaksAsSpaces(), { u"one two" }, {} },
        { "only a drawing area", "abiword", FakeAccessibleElement::widget("AXDrawingArea"), "hi",
            Outcome::typedUnconfirmed("abiword"), { u"hi" }, {} },
        { "Konsole without accessibility, line break as a space", "org.kde.konsole", nullptr, "make\nmake install",
            Outcome::typedUnconfirmed("org.kde.konsole").withLineBreaksAsSpaces(), { u"make make instal", u"l" }, {} },
        { "Konsole reporting its split pane, line break as a space", "org.kde.konsole",
            FakeAccessibleElement::widget("AXSplitPane"), "make\nmake install",
            Outcome::typedUnconfirmed("org.kde.konsole").withLineBreaksAsSpaces(), { u"make make instal", u"l" }, {} },
        { "a tab is a space, never the Tab key", "debian-xterm", nullptr, "name\tvalue",
            Outcome::typedUnconfirmed("debian-xterm"), { u"name value" }, {} },
        { "a terminal known by name whatever element its toolkit reports", "org.kde.konsole",
            FakeAccessibleElement::widget("AXTableCell"), "ls", Outcome::typedUnconfirmed("org.kde.konsole"), { u"ls" },
            {} },
        { "a button is no text field", "org.gnome.Nautilus", FakeAccessibleElement::widget("AXButton"), "hi",
            Outcome::routedToNotepad(), {}, {} },
        { "a list is no text field", "org.gnome.Nautilus", FakeAccessibleElement::widget("AXList"), "hi",
            Outcome::routedToNotepad(), {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DictationDesktop desktop;
        desktop.front(c.app);
        desktop.startTake();
        desktop.tree->focus(c.focused);
        EXPECT_EQ(desktop.inserter->insert(c.text), c.outcome);
        EXPECT_EQ(desktop.keys->postedChunks(), c.chunks);
        EXPECT_EQ(desktop.keys->postedChords(), c.chords);
    }
}

TEST(AXTextInserter, AnApplicationOnTheBusThatNamesNoElementYetIsAskedAgainAndNeverGetsKeys)
{
    using Outcome = InsertionOutcome;
    struct Case {
        const char* name;
        bool onBus;
        // Focus reads answered with nothing before the element surfaces; absent: it never does.
        std::optional<std::size_t> emptyReads;
        std::function<std::shared_ptr<FakeAccessibleElement>()> surfaces;
        Outcome outcome;
        std::string field;
        std::vector<std::u16string> chunks;
    } cases[] = {
        { "its field surfaces at the third look", true, 2, [] { return FakeAccessibleElement::textField(); },
            Outcome::inserted("org.corvelle.GtkTextWindow"), "hello there", {} },
        { "its button surfaces: no text field, nothing typed", true, 1,
            [] { return FakeAccessibleElement::widget("AXButton"); }, Outcome::routedToNotepad(), "", {} },
        { "it never names one: nothing typed, the text is kept", true, std::nullopt, nullptr, Outcome::pasteFailed(),
            "", {} },
        { "not on the bus at all: keys into the take's window", false, std::nullopt, nullptr,
            Outcome::typedUnconfirmed("org.corvelle.GtkTextWindow"), "", { u"hello there" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DictationDesktop desktop;
        desktop.front("org.corvelle.GtkTextWindow");
        desktop.startTake();
        if (c.onBus) {
            desktop.tree->exposeApplication(FakeAccessibleElement::defaultProcessId);
        }
        desktop.tree->focus(nullptr);
        std::shared_ptr<FakeAccessibleElement> surfaced;
        if (c.emptyReads) {
            surfaced = c.surfaces();
            desktop.tree->moveFocusAfterReads(*c.emptyReads, surfaced);
        }
        EXPECT_EQ(desktop.inserter->insert("hello there"), c.outcome);
        EXPECT_EQ(desktop.keys->postedChunks(), c.chunks);
        EXPECT_TRUE(desktop.keys->postedChords().empty());
        if (surfaced && !c.field.empty()) {
            EXPECT_EQ(surfaced->trueValue(), c.field);
        }
        // Bounded: a take into an application that never answers is not held for long.
        EXPECT_LE(desktop.tree->focusReads(), 20U);
    }
}

TEST(AXTextInserter, NoKeyIsTypedOnceTheFocusLeftTheWindowTheTakeStartedIn)
{
    constexpr std::uint32_t editorWindow = DictationDesktop::editorWindow;
    constexpr std::uint32_t otherWindow = 0x600001;
    constexpr pid_t editorProcess = FakeAccessibleElement::defaultProcessId;
    constexpr pid_t xtermProcess = 5151;
    struct Case {
        const char* name;
        std::string app;
        pid_t process;
        std::uint32_t window;
        std::shared_ptr<FakeAccessibleElement> focused;
        InsertionOutcome outcome;
    } cases[] = {
        // The editor closed and xterm is in front; the editor's field is what was focused last.
        { "the field of an application that is no longer in front", "debian-xterm", xtermProcess, otherWindow,
            FakeAccessibleElement::textField(), InsertionOutcome::pasteFailed() },
        { "another window without an accessible field", "debian-xterm", xtermProcess, otherWindow, nullptr,
            InsertionOutcome::pasteFailed() },
        { "a field whose process cannot be told, in another window", "org.kde.kate", xtermProcess, otherWindow,
            FakeAccessibleElement::make({ .role = "AXTextArea",
                .value = "",
                .settable = true,
                .writesLand = false,
                .processId = std::nullopt }),
            InsertionOutcome::pasteFailed() },
        { "the take's own window, exposing nothing", "debian-xterm", xtermProcess, editorWindow, nullptr,
            InsertionOutcome::typedUnconfirmed("debian-xterm").withLineBreaksAsSpaces() },
        { "a field of the application now in front", "org.gnome.TextEditor", editorProcess, otherWindow,
            FakeAccessibleElement::make({ .role = "AXTextArea", .value = "", .settable = true, .writesLand = false }),
            InsertionOutcome::inserted("org.gnome.TextEditor") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Support::Log::Capture log;
        DictationDesktop desktop;
        desktop.front("org.gnome.TextEditor", editorProcess, editorWindow);
        desktop.startTake();
        desktop.front(c.app, c.process, c.window);
        desktop.tree->focus(c.focused);
        EXPECT_EQ(desktop.inserter->insert("is open.\nSee you there!"), c.outcome);
        const bool typed = !desktop.keys->postedChunks().empty() || !desktop.keys->postedChords().empty();
        EXPECT_EQ(typed, c.outcome.kind == InsertionOutcome::Kind::inserted);
        if (c.outcome.kind == InsertionOutcome::Kind::pasteFailed) {
            EXPECT_EQ(desktop.lastPath(), "focus-moved");
            EXPECT_TRUE(log.contains("(not the take's window, nothing typed)"));
            EXPECT_EQ(desktop.pasteboard->changeCount(), 0) << "the clipboard is not touched either";
        }
        for (const auto& chunk : desktop.keys->postedChunks()) {
            EXPECT_EQ(chunk.find(u'\n'), std::u16string::npos);
        }
    }
}

TEST(AXTextInserter, AFieldOfOneLineGetsASpaceForEachLineBreakOnEveryPath)
{
    struct Case {
        const char* name;
        FakeAccessibleElement::Setup field;
        const char* path;
    } cases[] = {
        { "accessibility write", { .role = "AXTextField", .value = "", .settable = true, .singleLine = true },
            "ax-verified" },
        { "paste (a browser <input> without an editable text)",
            { .role = "AXTextField", .value = "", .settable = false, .acceptsWrites = false, .singleLine = true },
            "paste" },
        { "search field", { .role = "AXSearchField", .value = "", .settable = true, .singleLine = true },
            "ax-verified" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DictationDesktop desktop;
        desktop.front("chromium");
        auto field = FakeAccessibleElement::make(c.field);
        desktop.tree->focus(field);
        EXPECT_EQ(desktop.inserter->insert("first line\r\nsecond\nthird"), InsertionOutcome::inserted("chromium"));
        EXPECT_EQ(desktop.lastPath(), c.path);
        EXPECT_EQ(field->trueValue(), "first line second third");
    }

    // A text area keeps its line breaks.
    DictationDesktop desktop;
    desktop.front("chromium");
    auto area = FakeAccessibleElement::textArea();
    desktop.tree->focus(area);
    desktop.inserter->insert("first\nsecond");
    EXPECT_EQ(area->trueValue(), "first\nsecond");
}

TEST(AXTextInserter, ControlCharactersOtherThanNewlineAndTabNeverReachTheField)
{
    DictationDesktop desktop;
    desktop.front("org.gnome.TextEditor");
    auto field = FakeAccessibleElement::textArea();
    desktop.tree->focus(field);
    desktop.inserter->insert(std::string("a\x07"
                                         "b\x1b[2J\tc\r\nd\x7f")
        + "\xc2\x85" + "e\u202Ef\u2067\u05E9");
    EXPECT_EQ(field->trueValue(), "ab[2J\tc\ndef\u05E9");

    auto pasted
        = FakeAccessibleElement::make({ .role = "AXTextField", .value = "", .settable = true, .writesLand = false });
    desktop.tree->focus(pasted);
    desktop.inserter->insert("x\x08y");
    EXPECT_EQ(desktop.pasteboard->string(), "xy");
}

TEST(AXTextInserter, APasteThatCannotBePostedLeavesTheClipboardAlone)
{
    Support::Log::Capture log;
    DictationDesktop desktop;
    desktop.front("org.gnome.TextEditor");
    desktop.tree->focus(
        FakeAccessibleElement::make({ .role = "AXTextField", .value = "", .settable = true, .writesLand = false }));
    desktop.pasteboard->copyFromElsewhere({ { { "text/plain;charset=utf-8", "mine" } } });
    const auto count = desktop.pasteboard->changeCount();
    desktop.keys->setCanPost(false);
    EXPECT_EQ(desktop.inserter->insert("hunter2", [] {}), InsertionOutcome::pasteFailed());
    EXPECT_EQ(desktop.lastPath(), "paste-failed");
    EXPECT_EQ(desktop.pasteboard->changeCount(), count);
    EXPECT_TRUE(log.contains("(field targeted, ⌘V could not post)"));
}

TEST(AXTextInserter, ALatePasteCheckReportsAPasteThatDidNotLandUnlessTheUserCommitted)
{
    struct Case {
        const char* name;
        bool lands;
        std::optional<std::uint16_t> keyAfterPaste;
        int expectedFailures;
    } cases[] = {
        { "did not land", false, std::nullopt, 1 },
        { "landed", true, std::nullopt, 0 },
        { "Return pressed", false, DictationCore::GlobalKeySource::KeyCodes::returnKey, 0 },
        { "keypad Enter pressed", false, DictationCore::GlobalKeySource::KeyCodes::keypadEnter, 0 },
        { "another key pressed", false, 0, 1 },
    };
    for (const auto& c : cases) {
        DictationDesktop desktop;
        desktop.front("org.gnome.TextEditor");
        desktop.tree->focus(FakeAccessibleElement::make(
            { .role = "AXTextField", .value = "see you", .settable = true, .writesLand = false }));
        desktop.keys->setPasteLands(c.lands);
        std::atomic<int> failures = 0;
        ASSERT_EQ(desktop.inserter->insert("!", [&] { ++failures; }).kind, InsertionOutcome::Kind::inserted);
        if (c.keyAfterPaste) {
            desktop.globalKeys->sendKeyDown(*c.keyAfterPaste);
        }
        desktop.settle(0.79);
        EXPECT_EQ(failures.load(), 0) << c.name;
        desktop.settle(0.01);
        EXPECT_EQ(failures.load(), c.expectedFailures) << c.name;
    }
}

TEST(AXTextInserter, TheCommitWatchEndsAtRestoreDelayPlusThreeTenths)
{
    DictationDesktop desktop;
    desktop.front("org.gnome.TextEditor");
    desktop.tree->focus(
        FakeAccessibleElement::make({ .role = "AXTextField", .value = "a", .settable = true, .writesLand = false }));
    desktop.keys->setPasteLands(false);
    std::atomic<int> failures = 0;
    desktop.inserter->insert("b", [&] { ++failures; });
    desktop.settle(1.0);
    EXPECT_EQ(failures.load(), 1);
    // The watch is over: a later Return is not seen (and the check has run already).
    desktop.globalKeys->sendKeyDown(DictationCore::GlobalKeySource::KeyCodes::returnKey);
    desktop.settle(1.0);
    EXPECT_EQ(failures.load(), 1);
    EXPECT_EQ(desktop.mainQueue->pendingCount(), 0u);
}

TEST(AXTextInserter, WithoutAHandlerNoLateCheckRuns)
{
    DictationDesktop desktop;
    desktop.front("org.gnome.TextEditor");
    desktop.tree->focus(
        FakeAccessibleElement::make({ .role = "AXTextField", .value = "a", .settable = true, .writesLand = false }));
    desktop.keys->setPasteLands(false);
    desktop.inserter->insert("b");
    desktop.settle(2.0);
    for (const auto& [event, fields] : desktop.diagnostics->all()) {
        EXPECT_NE(event, "verify");
    }
}

TEST(AXTextInserter, AppendSessionWritesOnlyWhileItsElementKeepsTheFocus)
{
    DictationDesktop desktop;
    desktop.front("org.gnome.TextEditor");
    auto field = FakeAccessibleElement::textField("x");
    desktop.tree->focus(field);
    EXPECT_FALSE(desktop.inserter->beginAppendSession("org.kde.kate"));
    ASSERT_TRUE(desktop.inserter->beginAppendSession("org.gnome.TextEditor"));
    EXPECT_TRUE(desktop.inserter->appendText("a"));

    const auto calls = field->callCount();
    EXPECT_TRUE(desktop.inserter->appendText(""));
    EXPECT_EQ(field->callCount(), calls);

    desktop.tree->focus(FakeAccessibleElement::textField());
    EXPECT_FALSE(desktop.inserter->appendText("b"));
    EXPECT_EQ(field->trueValue(), "x a");
    desktop.tree->focus(field);
    EXPECT_TRUE(desktop.inserter->appendText("b"));
    desktop.inserter->endAppendSession();
    EXPECT_FALSE(desktop.inserter->appendText("c"));
    EXPECT_EQ(field->trueValue(), "x ab");

    desktop.tree->focus(FakeAccessibleElement::webArea(false));
    EXPECT_FALSE(desktop.inserter->beginAppendSession(std::nullopt));
}

TEST(AXTextInserter, AppendSessionKeepsItsChunksTogetherWhileTheFieldHoldsJustWhatTheyLeft)
{
    DictationDesktop desktop;
    desktop.front("org.gnome.TextEditor");
    auto field = FakeAccessibleElement::textField("Notes: ");
    desktop.tree->focus(field);
    ASSERT_TRUE(desktop.inserter->beginAppendSession(std::nullopt));
    EXPECT_TRUE(desktop.inserter->appendText("café"));
    // The toolkit reports its caret at the start now (stale, or a select-all on a late focus-in).
    field->placeCaret(0);
    EXPECT_TRUE(desktop.inserter->appendText(" ☕ open"));
    EXPECT_EQ(field->trueValue(), "Notes: café ☕ open");

    // The user types at the start meanwhile: the next chunk follows the caret they left.
    field->placeCaret(0);
    field->receiveText("» ");
    EXPECT_TRUE(desktop.inserter->appendText("late "));
    EXPECT_EQ(field->trueValue(), "» late Notes: café ☕ open");

    // A session begun anew starts at the caret again.
    desktop.inserter->endAppendSession();
    field->placeCaret(std::nullopt);
    ASSERT_TRUE(desktop.inserter->beginAppendSession(std::nullopt));
    field->placeCaret(0);
    EXPECT_TRUE(desktop.inserter->appendText("!"));
    EXPECT_EQ(field->trueValue(), "!» late Notes: café ☕ open");
}

TEST(AXTextInserter, AppendSessionsRefuseTerminalsAndPutSpacesForLineBreaksInAFieldOfOneLine)
{
    DictationDesktop desktop;
    desktop.front("com.gexperts.Tilix");
    desktop.tree->focus(FakeAccessibleElement::terminalScreen("$ "));
    EXPECT_FALSE(desktop.inserter->beginAppendSession(std::nullopt));
    desktop.front("org.gnome.Terminal");
    desktop.tree->focus(FakeAccessibleElement::textArea("$ "));
    EXPECT_FALSE(desktop.inserter->beginAppendSession(std::nullopt));

    desktop.front("org.gnome.TextEditor");
    auto entry = FakeAccessibleElement::textField();
    desktop.tree->focus(entry);
    ASSERT_TRUE(desktop.inserter->beginAppendSession(std::nullopt));
    EXPECT_TRUE(desktop.inserter->appendText("one\ntwo"));
    EXPECT_EQ(entry->trueValue(), "one two");
}

TEST(AXTextInserter, PrimingAsksTheFrontmostApplicationForItsTree)
{
    DictationDesktop desktop;
    desktop.inserter->primeFrontmostApp();
    EXPECT_TRUE(desktop.tree->hints().empty());
    desktop.front("code", 99);
    desktop.inserter->primeFrontmostApp();
    const std::vector<DictationCore::FakeAccessibilityTree::Hint> expected { { 99,
        DictationCore::AccessibilityTree::ApplicationHint::manualAccessibility } };
    EXPECT_EQ(desktop.tree->hints(), expected);
}

TEST(ClipboardRestoreDelay, SlowForWebAreasAndSlowApplicationsExactly)
{
    EXPECT_DOUBLE_EQ(AXTextInserter::clipboardRestoreDelay("AXWebArea", std::nullopt), 1.5);
    EXPECT_DOUBLE_EQ(AXTextInserter::clipboardRestoreDelay("AXTextField", "com.hnc.Discord"), 1.5);
    EXPECT_DOUBLE_EQ(AXTextInserter::clipboardRestoreDelay("AXTextField", "com.hnc.discord"), 0.7);
    EXPECT_DOUBLE_EQ(AXTextInserter::clipboardRestoreDelay("AXTextField", "com.slack.Slack"), 1.5);
    EXPECT_DOUBLE_EQ(AXTextInserter::clipboardRestoreDelay("AXTextField", "code"), 1.5);
    EXPECT_DOUBLE_EQ(AXTextInserter::clipboardRestoreDelay("AXTextField", "org.gnome.gedit"), 0.7);
    EXPECT_DOUBLE_EQ(AXTextInserter::clipboardRestoreDelay(std::nullopt, std::nullopt), 0.7);
}

TEST(WebAreaFallbackRule, PasteFailsOnlyForPagesOfAFrontmostApplication)
{
    EXPECT_EQ(WebAreaFallbackRule::outcome("AXWebArea", false, true), InsertionOutcome::routedToNotepad());
    EXPECT_EQ(WebAreaFallbackRule::outcome("AXWebArea", true, false), InsertionOutcome::pasteFailed());
    EXPECT_EQ(WebAreaFallbackRule::outcome("AXButton", true, true), InsertionOutcome::pasteFailed());
    EXPECT_EQ(WebAreaFallbackRule::outcome(std::nullopt, true, false), InsertionOutcome::routedToNotepad());
}

TEST(ProgressiveAppendBatcher, FlushesAtOnceThenByIntervalOrSize)
{
    Support::Clock::Instant t0 {};
    ProgressiveAppendBatcher batcher(1.0, 10);
    EXPECT_EQ(batcher.append("ab", t0), "ab");
    EXPECT_EQ(batcher.append("cd", t0 + std::chrono::milliseconds(500)), std::nullopt);
    EXPECT_EQ(batcher.append("efghijklmn", t0 + std::chrono::milliseconds(600)), "cdefghijklmn");
    EXPECT_EQ(batcher.drain(), std::nullopt);
    EXPECT_EQ(batcher.append("o", t0 + std::chrono::milliseconds(700)), std::nullopt);
    EXPECT_EQ(batcher.drain(), "o");
}

TEST(MockTextInserter, FiresTheLateFailureBeforeReturningAndAForcedOutcomeWins)
{
    MockTextInserter mock(true, "org.gnome.TextEditor", InsertionOutcome::pasteFailed(), true);
    bool fired = false;
    EXPECT_EQ(mock.insert("x", [&] { fired = true; }), InsertionOutcome::pasteFailed());
    EXPECT_TRUE(fired);
    mock.forcedOutcome.reset();
    EXPECT_EQ(mock.insert("x"), InsertionOutcome::inserted("org.gnome.TextEditor"));
    mock.hasFocusedField = false;
    EXPECT_EQ(mock.insert("x"), InsertionOutcome::routedToNotepad());
}

TEST(AXTextInserter, AppendChunkTellsATakenButUnshownChunkFromARefusedOne)
{
    using Append = DictationCore::AXTextInserter::Append;
    struct Case {
        const char* what;
        bool acceptsWrites;
        bool writesLand;
        std::size_t staleReads;
        bool unreadableAfterWrite;
        bool answerLost;
        Append expected;
    } cases[] = {
        { "the value shows the chunk", true, true, 0, false, false, Append::landed },
        { "the value shows it after a short stale spell", true, true, 2, false, false, Append::landed },
        { "the value shows it only after a long stale spell", true, true, 10, false, false, Append::landed },
        // Past the whole watch a stale field cannot be told from one that kept nothing.
        { "the value stays stale past the whole watch", true, true, 100, false, false, Append::dropped },
        { "the toolkit answers success and drops the text", true, false, 0, false, false, Append::dropped },
        { "the value cannot be read back after the write", true, true, 0, true, false, Append::unconfirmed },
        { "the write is refused", false, true, 0, false, false, Append::refused },
        // A write whose answer came too late is never taken for a refused one.
        { "the answer is lost and the value shows the chunk", true, true, 0, false, true, Append::landed },
        { "the answer is lost and the value shows it late", true, true, 10, false, true, Append::landed },
        { "the answer is lost and the value never shows it", true, true, 100, false, true, Append::unconfirmed },
    };
    for (const auto& c : cases) {
        DictationDesktop desktop;
        desktop.front("org.gnome.TextEditor");
        auto field = FakeAccessibleElement::make({ .role = "AXTextField",
            .value = "",
            .settable = true,
            .acceptsWrites = c.acceptsWrites,
            .writesLand = c.writesLand,
            .staleReadsAfterWrite = c.staleReads,
            .unreadableAfterWrite = c.unreadableAfterWrite,
            .writeAnswerLost = c.answerLost });
        desktop.tree->focus(field);
        ASSERT_TRUE(desktop.inserter->beginAppendSession(std::nullopt)) << c.what;
        EXPECT_EQ(desktop.inserter->appendChunk("hello"), c.expected) << c.what;
        desktop.inserter->endAppendSession();
        // An application that dropped a chunk gets no append session again.
        EXPECT_EQ(desktop.inserter->beginAppendSession(std::nullopt), c.expected != Append::dropped) << c.what;
    }
    // Another element in focus: refused, nothing written.
    DictationDesktop desktop;
    desktop.front("org.gnome.TextEditor");
    auto field = FakeAccessibleElement::textField();
    desktop.tree->focus(field);
    ASSERT_TRUE(desktop.inserter->beginAppendSession(std::nullopt));
    desktop.tree->focus(FakeAccessibleElement::textField());
    EXPECT_EQ(desktop.inserter->appendChunk("hello"), Append::refused);
    EXPECT_EQ(field->trueValue(), "");
}

// A window that cannot take a character gets the keys before it and nothing after; the outcome
// names the character, so the panel can say which one is missing.
TEST(AXTextInserter, KeysStopBeforeACharacterTheWindowCannotTakeAndNameIt)
{
    const struct {
        const char* name;
        std::string app;
        std::shared_ptr<FakeAccessibleElement> focused;
    } cases[] = {
        { "a window without an accessible field", "org.kde.kate", nullptr },
        { "a terminal", "org.gnome.Terminal", FakeAccessibleElement::terminalScreen("$ ") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Support::Log::Capture log;
        DictationDesktop desktop;
        desktop.startTakeIn(c.app, c.focused);
        desktop.keys->refuseCharacter(U'🚀');
        const auto outcome = desktop.inserter->insert("Launch day 🚀 is Friday");
        EXPECT_EQ(outcome.kind, InsertionOutcome::Kind::pasteFailed);
        EXPECT_EQ(outcome.untypableCharacter, "🚀");
        EXPECT_FALSE(outcome.focusMoved);
        EXPECT_EQ(desktop.keys->postedKeys(), "Launch day ");
        EXPECT_EQ(desktop.lastPath(), "typed-refused");
        EXPECT_TRUE(log.contains("(the window cannot take U+1F680, the rest not typed)"));
        EXPECT_TRUE(desktop.keys->postedChords().empty()) << "no paste after keys went in";
    }
    {
        // A password field's character is named to the caller, never in the log.
        Support::Log::Capture log;
        DictationDesktop desktop;
        desktop.startTakeIn("chromium", FakeAccessibleElement::secureField());
        desktop.keys->refuseCharacter(U'🚀');
        const auto outcome = desktop.inserter->insert("horse 🚀 staple");
        EXPECT_EQ(outcome.untypableCharacter, "🚀");
        EXPECT_TRUE(outcome.privateField);
        EXPECT_TRUE(log.contains("(the window cannot take a character, the rest not typed)"));
        EXPECT_FALSE(log.contains("U+1F680"));
    }
    // Every character taken: nothing is named.
    DictationDesktop desktop;
    desktop.front("org.kde.kate");
    desktop.startTake();
    desktop.keys->refuseCharacter(U'🚀');
    const auto outcome = desktop.inserter->insert("all checks ✓");
    EXPECT_EQ(outcome, InsertionOutcome::typedUnconfirmed("org.kde.kate"));
    EXPECT_EQ(outcome.untypableCharacter, std::nullopt);
}
