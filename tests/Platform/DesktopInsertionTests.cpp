// Dictation's insertion, typing and talk keys on a real X11 desktop: a private Xvfb with openbox
// and the accessibility bus, started for these suites through scripts/test-services, and a GTK 3
// and a Qt text window of other processes that report what their field holds.
#include "Platform/X11DictationDesktop.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "DictationCore/GlobalHotkey.h"
#include "DictationCore/HoldKey.h"
#include "TestSupport/ScratchFolder.h"

extern char** environ;

namespace DictationCoreTests {
namespace {

using DictationCore::InsertionOutcome;
using PlatformTests::TestTextWindow;
using PlatformTests::waitUntil;
using Toolkit = TestTextWindow::Toolkit;

// Characters of one to four UTF-8 bytes (the emoji two UTF-16 units), a dash and CJK, so a
// wrong unit or a lost remapped key shows.
const std::string nonAsciiText = "Grüße aus Köln — ça va? 😀 漢字 ok";

class DesktopInsertion : public ::testing::TestWithParam<Toolkit> {
protected:
    // The window, focused and seen focused through the accessibility tree and as the active
    // window; its application's identifier as the desktop reports it.
    std::optional<std::string> open(TestTextWindow& window)
    {
        if (!window.waitUntilFocused() || desktop_.focusedFieldOf(window.processId()) == nullptr) {
            ADD_FAILURE() << "the window's field never had the focus";
            return std::nullopt;
        }
        const auto app = desktop_.frontmost->frontmost();
        return app ? app->identifier : std::nullopt;
    }

    void pump() { desktop_.pump(); }

    X11DictationDesktop desktop_;
};

TEST_P(DesktopInsertion, AFieldThatRefusesAccessibilityWritesGetsAVerifiedPasteAndTheClipboardBack)
{
    // What the user had on the clipboard: one item in two representations.
    desktop_.pasteboard->writeItems({ { { "text/plain", "vorher ü" }, { "text/html", "<i>vorher ü</i>" } } });
    const auto usersClipboard = desktop_.pasteboard->items();
    ASSERT_FALSE(usersClipboard.empty());

    TestTextWindow window(GetParam());
    const auto app = open(window);
    ASSERT_TRUE(app.has_value());
    auto inserter = desktop_.inserter(X11DictationDesktop::Writes::refused);
    std::atomic<int> lateFailures = 0;

    EXPECT_EQ(inserter->insert(nonAsciiText, [&] { ++lateFailures; }), InsertionOutcome::inserted(app));
    EXPECT_EQ(desktop_.lastRecord("insert").back().second, "paste");

    // The window asks this process for the clipboard; it stays owned (and answered) until then.
    EXPECT_EQ(window.waitForText(nonAsciiText, [this] { pump(); }), nonAsciiText);

    ASSERT_TRUE(waitUntil(
        [&] { return !desktop_.lastRecord("verify").empty(); }, std::chrono::seconds(10), [this] { pump(); }));
    const DictationCore::DiagnosticLog::Fields landed { { "readable", "y" }, { "changed", "y" }, { "suppress", "n" },
        { "committed", "n" }, { "probe", "na" }, { "verdict", "landed" } };
    EXPECT_EQ(desktop_.lastRecord("verify"), landed);
    EXPECT_EQ(lateFailures, 0);

    ASSERT_TRUE(waitUntil(
        [&] { return desktop_.pasteboard->items() == usersClipboard; }, std::chrono::seconds(10), [this] { pump(); }))
        << "clipboard now holds: " << desktop_.pasteboard->string().value_or("(no text)");
    EXPECT_EQ(window.text(), nonAsciiText);
}

TEST_P(DesktopInsertion, InsertsThroughAccessibilityAtTheCaretConfirmedByReadingTheFieldBack)
{
    TestTextWindow window(GetParam());
    const auto app = open(window);
    ASSERT_TRUE(app.has_value());
    auto inserter = desktop_.inserter();
    const std::string clipboardBefore = "untouched";
    ASSERT_TRUE(desktop_.pasteboard->setString(clipboardBefore));

    for (const std::string& piece : { std::string("héllo ß "), nonAsciiText }) {
        EXPECT_EQ(inserter->insert(piece), InsertionOutcome::inserted(app));
        EXPECT_EQ(desktop_.lastRecord("insert").back().second, "ax-verified");
    }

    const std::string expected = "héllo ß " + nonAsciiText;
    EXPECT_EQ(window.waitForText(expected), expected);
    EXPECT_EQ(desktop_.pasteboard->string(), clipboardBefore);
}

TEST_P(DesktopInsertion, TypesPieceByPieceIntoTheSessionFieldWithoutLosingACharacter)
{
    TestTextWindow window(GetParam());
    const auto app = open(window);
    ASSERT_TRUE(app.has_value());
    auto typer = desktop_.typer();

    ASSERT_TRUE(typer->beginSession(app));
    // Pieces as an enhancement streams in: the same remapped characters again, and a piece longer
    // than one key event.
    const std::vector<std::string> pieces { "Grüße ", "aus Köln — ", "ça va? 😀 漢字 ", "é ß ö 😀 and a longer tail é" };
    std::string expected;
    for (const auto& piece : pieces) {
        EXPECT_TRUE(typer->typeText(piece)) << piece;
        expected += piece;
    }
    EXPECT_EQ(window.waitForText(expected), expected);

    typer->endSession();
    EXPECT_FALSE(typer->typeText("late"));
}

TEST_P(DesktopInsertion, AnAppendSessionContinuesAfterItsLastChunkUntilTheUserTypes)
{
    TestTextWindow window(GetParam());
    const auto app = open(window);
    ASSERT_TRUE(app.has_value());
    auto inserter = desktop_.inserter();
    ASSERT_TRUE(inserter->beginAppendSession(app));

    EXPECT_TRUE(inserter->appendText("Grüße aus "));
    ASSERT_EQ(window.waitForText("Grüße aus "), "Grüße aus ");
    // The caret moves to the start without the text changing: the next chunk still continues
    // the sentence.
    PlatformTests::pressKey("Home");
    PlatformTests::releaseKey("Home");
    ASSERT_TRUE(waitUntil([&] {
        return desktop_.focusedFieldOf(window.processId())->selectedRange()
            == DictationCore::AccessibleElement::Range { 0, 0 };
    }));
    EXPECT_TRUE(inserter->appendText("Köln 😀"));
    ASSERT_EQ(window.waitForText("Grüße aus Köln 😀"), "Grüße aus Köln 😀");

    // The user types at the start: the next chunk goes where they left the caret.
    PlatformTests::pressKey("Home");
    PlatformTests::releaseKey("Home");
    PlatformTests::pressKey("x");
    PlatformTests::releaseKey("x");
    ASSERT_EQ(window.waitForText("xGrüße aus Köln 😀"), "xGrüße aus Köln 😀");
    EXPECT_TRUE(inserter->appendText("y"));
    EXPECT_EQ(window.waitForText("xyGrüße aus Köln 😀"), "xyGrüße aus Köln 😀");
    inserter->endAppendSession();
}

INSTANTIATE_TEST_SUITE_P(Toolkits, DesktopInsertion, ::testing::Values(Toolkit::gtk, Toolkit::qt),
    [](const auto& info) { return info.param == Toolkit::gtk ? "Gtk" : "Qt"; });

// An xterm (which exposes nothing to accessibility) running a program that logs every byte it
// reads, in raw mode and with bracketed paste switched on as a shell would: what the terminal
// sends for keys and for a paste is what lands in the log.
class LoggingXterm {
public:
    LoggingXterm()
    {
        const std::string script
            = "printf '\\033[?2004h'; stty raw -echo; : > " + folder_ + "/ready; exec cat > " + folder_ + "/bytes";
        std::vector<std::string> arguments { "/usr/bin/xterm", "-e", "/bin/sh", "-c", script };
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("could not start xterm");
        }
    }
    ~LoggingXterm()
    {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    LoggingXterm(const LoggingXterm&) = delete;
    LoggingXterm& operator=(const LoggingXterm&) = delete;

    pid_t processId() const { return pid_; }
    // Waits (bounded) until the logging program runs and the xterm is the active window.
    bool waitUntilActive(DictationCore::FrontmostApplicationSource& frontmost, const std::function<void()>& pump)
    {
        return waitUntil(
            [&] {
                const auto app = frontmost.frontmost();
                return std::filesystem::exists(folder_ + "/ready") && app && app->processId == pid_;
            },
            std::chrono::seconds(10), pump);
    }
    std::string bytes() const
    {
        std::ifstream stream(folder_ + "/bytes", std::ios::binary);
        std::ostringstream content;
        content << stream.rdbuf();
        return content.str();
    }
    // Waits (bounded) until the log holds `expected`; the log otherwise.
    std::string waitForBytes(const std::string& expected, const std::function<void()>& pump) const
    {
        waitUntil([&] { return bytes() == expected; }, std::chrono::seconds(10), pump);
        return bytes();
    }

private:
    // Under /tmp, whatever TMPDIR says: the folder is named unquoted in the shell line above.
    const TestSupport::ScratchFolder scratch_ { "xterm", "/tmp" };
    const std::string folder_ = scratch_.path().string();
    pid_t pid_ = -1;
};

// The dictation take of the report: a line break, non-ASCII text and an emoji.
const std::string replyWithLineBreak = "The room is open.\nSee you there! 🎉 é ß 漢字";

// The GTK window had the focus (the tree remembers its field), then closed; xterm is in front.
class DesktopClosedApplication : public ::testing::Test {
protected:
    void SetUp() override
    {
        gtk_.emplace(Toolkit::gtk);
        ASSERT_TRUE(gtk_->waitUntilFocused());
        ASSERT_NE(desktop_.focusedFieldOf(gtk_->processId()), nullptr);
    }

    // Closes the GTK window and brings up the xterm.
    void closeTheWindowAndOpenXterm()
    {
        gtk_.reset();
        xterm_.emplace();
        ASSERT_TRUE(xterm_->waitUntilActive(*desktop_.frontmost, [this] { desktop_.pump(); }));
    }

    // Nothing arrives at the xterm meanwhile, though keys typed now do.
    void expectNothingTyped()
    {
        waitUntil([] { return false; }, std::chrono::milliseconds(500), [this] { desktop_.pump(); });
        EXPECT_EQ(xterm_->bytes(), "");
        PlatformTests::pressKey("x");
        PlatformTests::releaseKey("x");
        EXPECT_EQ(xterm_->waitForBytes("x", [this] { desktop_.pump(); }), "x");
    }

    X11DictationDesktop desktop_;
    std::optional<TestTextWindow> gtk_;
    std::optional<LoggingXterm> xterm_;
};

TEST_F(DesktopClosedApplication, AnInsertForATakeThatStartedThereTypesNothingIntoTheXtermAndSaysSo)
{
    auto inserter = desktop_.inserter();
    EXPECT_EQ(inserter->insert("first take"), InsertionOutcome::inserted("org.corvelle.GtkTextWindow"));
    inserter->primeFrontmostApp(); // the next take starts in the GTK window

    closeTheWindowAndOpenXterm();
    EXPECT_EQ(inserter->insert(replyWithLineBreak), InsertionOutcome::pasteFailed());
    EXPECT_EQ(desktop_.lastRecord("insert").back().second, "focus-moved");
    expectNothingTyped();
}

TEST_F(DesktopClosedApplication, ProgressiveTypingBegunThereTypesNoFurtherPieceIntoTheXterm)
{
    auto typer = desktop_.typer();
    ASSERT_TRUE(typer->beginSession("org.corvelle.GtkTextWindow"));
    ASSERT_TRUE(typer->typeText("The room "));

    closeTheWindowAndOpenXterm();
    EXPECT_FALSE(typer->typeText("is open."));
    EXPECT_FALSE(typer->typeText("\nSee you there!"));
    EXPECT_FALSE(typer->targetStillFocused());
    expectNothingTyped();
}

TEST_F(DesktopClosedApplication, ATakeStartedInTheXtermIsTypedThereWithItsLineBreakAsASpace)
{
    closeTheWindowAndOpenXterm();
    auto inserter = desktop_.inserter();
    inserter->primeFrontmostApp(); // the take starts in the xterm
    const auto xterm = desktop_.frontmost->frontmost();
    ASSERT_TRUE(xterm.has_value());
    EXPECT_EQ(xterm->identifier, "debian-xterm");

    EXPECT_EQ(inserter->insert("echo ready é"), InsertionOutcome::typedUnconfirmed(xterm->identifier));
    EXPECT_EQ(xterm_->waitForBytes("echo ready é", [this] { desktop_.pump(); }), "echo ready é");

    EXPECT_EQ(inserter->insert(replyWithLineBreak),
        InsertionOutcome::typedUnconfirmed(xterm->identifier).withLineBreaksAsSpaces());
    // No program in a terminal is known to take a pasted line break as text: it gets a space, and
    // nothing by a paste.
    const std::string expected = "echo ready éThe room is open. See you there! 🎉 é ß 漢字";
    EXPECT_EQ(xterm_->waitForBytes(expected, [this] { desktop_.pump(); }), expected)
        << "no line break may reach the terminal";
}

struct HoldKeyCase {
    DictationCore::HoldKey key;
    const char* keysym;
    const char* sameKindOtherHand;
};

TEST(DesktopTalkKeys, TheHoldKeyMonitorSeesOnlyItsOwnKeyGoDownAndUp)
{
    X11DictationDesktop desktop;
    for (const auto& key : { HoldKeyCase { DictationCore::HoldKey::rightCommand, "Super_R", "Super_L" },
             HoldKeyCase { DictationCore::HoldKey::rightOption, "Alt_R", "Alt_L" } }) {
        SCOPED_TRACE(key.keysym);
        int presses = 0;
        int releases = 0;
        auto monitor = DictationCore::HoldKeyMonitor::create(
            key.key, desktop.globalKeys, desktop.clock, [&] { ++presses; }, [&] { ++releases; });
        monitor->start();

        PlatformTests::pressKey(key.sameKindOtherHand);
        PlatformTests::releaseKey(key.sameKindOtherHand);
        PlatformTests::pressKey(key.keysym);
        ASSERT_TRUE(waitUntil([&] { return presses > 0; }, std::chrono::seconds(5), [&] { desktop.pump(); }));
        EXPECT_TRUE(monitor->isDown());
        PlatformTests::releaseKey(key.keysym);
        ASSERT_TRUE(waitUntil([&] { return releases > 0; }, std::chrono::seconds(5), [&] { desktop.pump(); }));

        EXPECT_EQ(presses, 1);
        EXPECT_EQ(releases, 1);
        EXPECT_FALSE(monitor->isDown());
        monitor->stop();
    }
}

TEST(DesktopTalkKeys, TheCompanionChordReachesItsHotKeyUntilItIsGivenUp)
{
    X11DictationDesktop desktop;
    TestTextWindow window(Toolkit::gtk);
    ASSERT_TRUE(window.waitUntilFocused());
    int presses = 0;
    int releases = 0;
    const auto chord = DictationCore::ZibboChord::ctrlSpace;
    auto hotkey = DictationCore::GlobalHotkey::create(
        desktop.globalKeys, DictationCore::keyCode(chord), DictationCore::modifiers(chord), 1, [&] { ++presses; },
        [&] { ++releases; });
    ASSERT_TRUE(hotkey->registerHotKey());

    PlatformTests::pressKey("Control_L");
    PlatformTests::pressKey("space");
    PlatformTests::releaseKey("space");
    PlatformTests::releaseKey("Control_L");
    ASSERT_TRUE(waitUntil([&] { return releases > 0; }, std::chrono::seconds(5), [&] { desktop.pump(); }));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);

    // Once given up, the chord no longer reaches it. The window inserts nothing for Ctrl+Space; a
    // plain key typed after it shows that the chord's events have all been delivered.
    hotkey->unregister();
    PlatformTests::pressKey("Control_L");
    PlatformTests::pressKey("space");
    PlatformTests::releaseKey("space");
    PlatformTests::releaseKey("Control_L");
    PlatformTests::pressKey("x");
    PlatformTests::releaseKey("x");
    EXPECT_EQ(window.waitForText("x", [&] { desktop.pump(); }), "x");
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(window.text(), "x");
}

} // namespace
} // namespace DictationCoreTests
