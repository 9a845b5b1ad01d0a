// The focused-field reader and the insertion watcher over the real accessibility tree, against
// the GTK and the Qt text windows on the private desktop.
#include "CorvelleApp/Dictation/AXFocusedFieldReader.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "CorvelleApp/Dictation/InsertionWatcher.h"
#include "Platform/AtspiAccessibilityTree.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/TestServicesEnvironment.h"
#include "Platform/X11FrontmostApplicationSource.h"
#include "Support/Clock.h"
#include "Support/Log.h"
#include "Support/SerialQueue.h"

namespace {

using PlatformTests::TestTextWindow;
using Toolkit = TestTextWindow::Toolkit;

[[maybe_unused]] ::testing::Environment* const desktopServices
    = ::testing::AddGlobalTestEnvironment(new PlatformTests::TestServicesEnvironment({ .name = "desktop",
        .description = "the private desktop",
        .suitePrefixes = { "AXFocusedFieldReaderDesktop", "InsertionWatcherDesktop" },
        .requiredVariables = { "DISPLAY", "DBUS_SESSION_BUS_ADDRESS" },
        .variablesToClear = { "LC_ALL", "AT_SPI_BUS_ADDRESS" } }));

const std::string accented = "Grüße, café 😀 ok";
// The bound of every accessibility call of the program.
constexpr double programTimeoutSeconds = 0.25;

// The tree as the program builds it; the test's thread plays the UI thread and drains its queue.
struct Desktop {
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Platform::X11FrontmostApplicationSource> frontmost
        = std::make_shared<Platform::X11FrontmostApplicationSource>(mainQueue);
    std::shared_ptr<Platform::AtspiAccessibilityTree> tree
        = std::make_shared<Platform::AtspiAccessibilityTree>(mainQueue, frontmost);
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<Support::SerialQueue> events = std::make_shared<Support::SerialQueue>("test.dictwatch", clock);
    std::shared_ptr<CorvelleApp::AXFocusedFieldReader> reader
        = std::make_shared<CorvelleApp::AXFocusedFieldReader>(tree, frontmost, events);

    void pump() { mainQueue->drain(); }
    bool pumpUntil(const std::function<bool()>& condition)
    {
        return PlatformTests::waitUntil(condition, std::chrono::seconds(10), [this] { pump(); });
    }
    // Types `text` into the window's focused field through the tree and waits for it to land.
    bool fill(TestTextWindow& window, const std::string& text)
    {
        std::shared_ptr<DictationCore::AccessibleElement> field;
        if (!pumpUntil([&] {
                field = tree->focusedElement();
                const auto role = field ? field->role() : std::nullopt;
                return role == "AXTextField" || role == "AXTextArea";
            })) {
            return false;
        }
        field->setMessagingTimeout(5.0);
        const bool filled = field->setSelectedText(text) && window.waitForText(text, [this] { pump(); }) == text;
        // The reader gets the same handle from the tree: it goes back to the program's bound.
        field->setMessagingTimeout(programTimeoutSeconds);
        return filled;
    }
};

void tap(const std::string& key)
{
    PlatformTests::pressKey(key);
    PlatformTests::releaseKey(key);
}

class AXFocusedFieldReaderDesktop : public ::testing::TestWithParam<Toolkit> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.waitUntilFocused());
        ASSERT_TRUE(desktop.fill(window, accented));
        ASSERT_TRUE(desktop.pumpUntil([this] { return desktop.reader->captureFocusedField(); }));
    }

    TestTextWindow window { GetParam() };
    Desktop desktop;
};

std::string toolkitName(const ::testing::TestParamInfo<Toolkit>& info)
{
    return info.param == Toolkit::gtk ? "Gtk" : "Qt";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    TextWindows, AXFocusedFieldReaderDesktop, ::testing::Values(Toolkit::gtk, Toolkit::qt), toolkitName);

TEST_P(AXFocusedFieldReaderDesktop, ReadsTheCaretTheCountAndRangesInCodePoints)
{
    auto& reader = *desktop.reader;
    EXPECT_EQ(reader.processId(), window.processId());
    EXPECT_EQ(reader.characterCount(), 16);
    EXPECT_EQ(reader.selectionLocation(), 16);
    EXPECT_EQ(reader.fullValue(), accented);
    EXPECT_EQ(reader.stringInRange(0, 5), "Grüße");
    EXPECT_EQ(reader.stringInRange(7, 4), "café");
    EXPECT_EQ(reader.stringInRange(12, 1), "😀");
    EXPECT_EQ(reader.stringInRange(12, 4), "😀 ok");
    EXPECT_EQ(reader.stringInRange(14, 3), std::nullopt) << "a read past the end";
    EXPECT_EQ(reader.stringInRange(17, 0), "") << "an empty range asks nothing";
    EXPECT_EQ(reader.stringInRange(-1, 2), std::nullopt);

    // The caret moves back over "ok" and the emoji's space: counted in characters, not in units.
    for (int i = 0; i < 3; ++i) {
        tap("Left");
    }
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return reader.selectionLocation() == 13; }))
        << reader.selectionLocation().value_or(-1);

    reader.releaseField();
    EXPECT_EQ(reader.processId(), 0);
    EXPECT_EQ(reader.characterCount(), std::nullopt);
}

TEST_P(AXFocusedFieldReaderDesktop, ReportsEditsOnItsQueueAndNotFocusInAnotherProcess)
{
    std::atomic<int> edits = 0;
    std::atomic<int> moves = 0;
    std::atomic<bool> offQueue = false;
    const auto events = desktop.events;
    ASSERT_TRUE(desktop.reader->startObserving(
        [&] {
            offQueue = offQueue || !events->isCurrent();
            ++edits;
        },
        [&] { ++moves; }));
    EXPECT_FALSE(desktop.reader->startObserving([] {}, [] {})) << "already observing";

    // The window's toolkit learns of a new listener from the accessibility registry on its own
    // time, and a key typed before then goes unreported: the key is typed again until the first
    // edit shows.
    bool reported = false;
    for (int attempt = 0; attempt < 5 && !reported; ++attempt) {
        tap("x");
        reported = PlatformTests::waitUntil(
            [&] { return edits > 0; }, std::chrono::seconds(2), [&] { desktop.pump(); });
    }
    EXPECT_TRUE(reported);
    EXPECT_FALSE(offQueue);

    // Another application's field takes the focus: not a move inside the field's application.
    TestTextWindow other(GetParam(), "org.corvelle.OtherTextWindow");
    ASSERT_TRUE(other.waitUntilFocused());
    desktop.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    desktop.pump();
    desktop.events->sync([] {});
    EXPECT_EQ(moves, 0);

    desktop.reader->stopObserving();
    const int before = edits;
    tap("y");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    desktop.pump();
    desktop.events->sync([] {});
    EXPECT_EQ(edits, before) << "nothing is reported once observing stopped";
}

TEST(AXFocusedFieldReaderDesktopFocus, AnotherFieldOfTheSameApplicationTakingTheFocusIsAMove)
{
    ::setenv("CORVELLE_TEXT_WINDOW_SECOND_ENTRY", "1", 1);
    TestTextWindow window(Toolkit::gtk);
    ::unsetenv("CORVELLE_TEXT_WINDOW_SECOND_ENTRY");
    ASSERT_TRUE(window.waitUntilFocused());
    Desktop desktop;
    ASSERT_TRUE(desktop.fill(window, accented));
    ASSERT_TRUE(desktop.pumpUntil([&] { return desktop.reader->captureFocusedField(); }));
    std::atomic<int> moves = 0;
    ASSERT_TRUE(desktop.reader->startObserving([] {}, [&] { ++moves; }));
    tap("Tab");
    EXPECT_TRUE(desktop.pumpUntil([&] { return moves > 0; }));
}

// A field whose application stops answering while it is watched: the arming reads wait for it
// off the UI thread, which goes on serving its queue, and this insert's learning ends.
TEST(InsertionWatcherDesktop, AStoppedApplicationEndsThatInsertsLearningWithoutHoldingTheUIThread)
{
    TestTextWindow window(Toolkit::gtk);
    ASSERT_TRUE(window.waitUntilFocused());
    Desktop desktop;
    const std::string sentence = "send the update to quorrela by friday";
    ASSERT_TRUE(desktop.fill(window, sentence));
    // The tree has seen the field focused, as after an insert into it.
    ASSERT_TRUE(desktop.pumpUntil([&] { return desktop.tree->focusedElement() != nullptr; }));

    Support::Log::Capture log;
    const auto watcher = CorvelleApp::InsertionWatcher::create(desktop.reader, {}, desktop.events, desktop.mainQueue);
    watcher->watchInsert(sentence);
    ASSERT_EQ(desktop.events->sync([&] { return watcher->state(); }), CorvelleApp::InsertionWatcher::State::settling);

    ASSERT_EQ(::kill(window.processId(), SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume { window.processId() };

    desktop.clock->advance(std::chrono::seconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bool ran = false;
    desktop.mainQueue->post([&] { ran = true; });
    desktop.pump();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(log.contains("region unreadable")) << "the UI thread's task ran while the read waited";
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        return log.contains("Corvelle dictwatch: region unreadable \u2014 learning off for this insert");
    })) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(desktop.events->sync([&] { return watcher->state(); }), CorvelleApp::InsertionWatcher::State::idle);
}
