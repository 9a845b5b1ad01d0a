#include "Platform/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/DesktopTestTools.h"
#include "Platform/XTestKeyEventSynthesizer.h"

namespace PlatformTests {
namespace {

using DictationCore::Pasteboard;
using Platform::QtPasteboard;

// A Qt application on the private display, for the length of one test.
class QtPasteboardTest : public ::testing::Test {
protected:
    QtPasteboardTest()
    {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }

    void pump() { QCoreApplication::processEvents(); }

    int argc_ = 1;
    char name_[16] = "PlatformTests";
    char* argv_[2] = { name_, nullptr };
    std::unique_ptr<QGuiApplication> application_;
};

TEST_F(QtPasteboardTest, WritesTextAndItemsAndCountsEveryChange)
{
    QtPasteboard pasteboard;
    const auto before = pasteboard.changeCount();

    ASSERT_TRUE(pasteboard.setString("Grüße 😀"));
    EXPECT_EQ(pasteboard.string(), "Grüße 😀");
    EXPECT_GT(pasteboard.changeCount(), before);

    const Pasteboard::Item item { { "text/plain", "plain words" }, { "text/html", "<b>plain</b> words" } };
    const auto beforeItems = pasteboard.changeCount();
    pasteboard.writeItems({ item });
    const auto items = pasteboard.items();
    ASSERT_EQ(items.size(), 1U);
    EXPECT_NE(std::find(items[0].begin(), items[0].end(), item[1]), items[0].end());
    EXPECT_EQ(pasteboard.string(), "plain words");
    EXPECT_GT(pasteboard.changeCount(), beforeItems);

    pasteboard.clear();
    EXPECT_EQ(pasteboard.string(), std::nullopt);
    EXPECT_TRUE(pasteboard.items().empty());
}

TEST_F(QtPasteboardTest, ItsTextIsPastedIntoGtkAndQtFieldsByTheControlVChord)
{
    QtPasteboard pasteboard;
    Platform::XTestKeyEventSynthesizer synthesizer;
    const std::string text = "pasted é ß ö 😀";
    ASSERT_TRUE(pasteboard.setString(text));

    for (const auto toolkit : { TestTextWindow::Toolkit::gtk, TestTextWindow::Toolkit::qt }) {
        SCOPED_TRACE(toolkit == TestTextWindow::Toolkit::gtk ? "GTK" : "Qt");
        TestTextWindow window(toolkit);
        ASSERT_TRUE(window.waitUntilFocused());
        ASSERT_TRUE(synthesizer.postPasteChord(DictationCore::KeyEventSynthesizer::PasteChord::controlV));
        // The window asks this process for the clipboard: its event loop must run to answer.
        EXPECT_EQ(window.waitForText(text, [this] { pump(); }), text);
    }
}

TEST_F(QtPasteboardTest, ThePrimarySelectionIsAPasteboardOfItsOwnApartFromTheClipboard)
{
    QtPasteboard pasteboard;
    auto primary = pasteboard.primarySelection();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->primarySelection(), nullptr);
    ASSERT_TRUE(pasteboard.setString("on the clipboard"));
    const auto clipboardChanges = pasteboard.changeCount();
    const auto before = primary->changeCount();

    ASSERT_TRUE(primary->setString("selected é 😀"));
    EXPECT_EQ(primary->string(), "selected é 😀");
    EXPECT_GT(primary->changeCount(), before);
    EXPECT_EQ(pasteboard.string(), "on the clipboard") << "the two selections are apart";
    EXPECT_EQ(pasteboard.changeCount(), clipboardChanges);

    primary->clear();
    EXPECT_EQ(primary->string(), std::nullopt);
    EXPECT_EQ(pasteboard.string(), "on the clipboard");
}

TEST_F(QtPasteboardTest, TellsAWaitingWorkerWhenAnotherProgramAsksWhatTheClipboardOffers)
{
    using namespace std::chrono_literals;
    QtPasteboard pasteboard;
    for (const bool otherAsks : { false, true }) {
        SCOPED_TRACE(otherAsks ? "another program asks" : "only this process reads it");
        // A worker sets the text and waits, as an insert does; the UI thread serves the selection.
        auto worker = std::async(std::launch::async, [&] {
            if (!pasteboard.setString("asked é 😀")) {
                return std::string("not set");
            }
            return std::string(pasteboard.waitUntilAskedForTargets(otherAsks ? 5s : 300ms) ? "asked" : "not asked");
        });
        while (pasteboard.string() != "asked é 😀") {
            pump();
        }
        std::future<int> asking;
        if (otherAsks) {
            asking = std::async(std::launch::async,
                [] { return std::system("xclip -o -selection clipboard -t TARGETS >/dev/null 2>&1"); });
        }
        while (worker.wait_for(5ms) != std::future_status::ready) {
            pump();
        }
        EXPECT_EQ(worker.get(), otherAsks ? "asked" : "not asked");
        if (asking.valid()) {
            while (asking.wait_for(5ms) != std::future_status::ready) {
                pump();
            }
            EXPECT_EQ(asking.get(), 0);
        }
    }
}

// What a worker got from every member of the pasteboard, called the way an insert calls them.
struct WorkerCalls {
    bool primaryFound = false;
    bool set = false;
    std::optional<std::string> text;
    std::vector<Pasteboard::Item> items;
    std::optional<std::string> afterClear;
    bool primarySet = false;
    std::optional<std::string> primaryText;
    std::optional<std::string> primaryAfterClear;
    std::int64_t changesSeen = 0;
    bool askedForTargets = true;
};

WorkerCalls callEveryMember(QtPasteboard& pasteboard, const Pasteboard::Item& item)
{
    using namespace std::chrono_literals;
    WorkerCalls calls;
    const auto before = pasteboard.changeCount();
    const auto primary = pasteboard.primarySelection();
    calls.primaryFound = primary != nullptr;
    calls.set = pasteboard.setString("from a worker é 😀");
    calls.text = pasteboard.string();
    // Nobody else asks for the formats: the wait ends at its limit, on this thread.
    calls.askedForTargets = pasteboard.waitUntilAskedForTargets(50ms);
    pasteboard.writeItems({ item });
    calls.items = pasteboard.items();
    pasteboard.clear();
    calls.afterClear = pasteboard.string();
    if (primary) {
        calls.primarySet = primary->setString("selected by a worker");
        calls.primaryText = primary->string();
        primary->clear();
        calls.primaryAfterClear = primary->string();
    }
    calls.changesSeen = pasteboard.changeCount() - before;
    return calls;
}

TEST_F(QtPasteboardTest, EveryCallFromAWorkerReachesTheClipboardOnTheUiThreadWhileItsLoopRuns)
{
    QtPasteboard pasteboard;
    // The thread on which the clipboard signals each change: the thread that changed it.
    std::vector<QThread*> changedOn;
    auto* board = QGuiApplication::clipboard();
    const auto record = [&changedOn] { changedOn.push_back(QThread::currentThread()); };
    QObject::connect(board, &QClipboard::dataChanged, record);
    QObject::connect(board, &QClipboard::selectionChanged, record);

    const Pasteboard::Item item { { "text/plain", "plain words" }, { "text/html", "<b>plain</b> words" } };
    // A debug build asserts in the pasteboard that QClipboard is reached on the UI thread only:
    // a call run on the worker itself ends this test program there.
    auto worker = std::async(std::launch::async, [&] { return callEveryMember(pasteboard, item); });
    while (worker.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        pump();
    }
    const auto calls = worker.get();

    EXPECT_TRUE(calls.primaryFound);
    EXPECT_TRUE(calls.set);
    EXPECT_EQ(calls.text, "from a worker é 😀");
    EXPECT_FALSE(calls.askedForTargets);
    ASSERT_EQ(calls.items.size(), 1U);
    EXPECT_NE(std::find(calls.items[0].begin(), calls.items[0].end(), item[1]), calls.items[0].end());
    EXPECT_EQ(calls.afterClear, std::nullopt);
    EXPECT_TRUE(calls.primarySet);
    EXPECT_EQ(calls.primaryText, "selected by a worker");
    EXPECT_EQ(calls.primaryAfterClear, std::nullopt);
    EXPECT_GE(calls.changesSeen, 3);
    // Three clipboard writes and two of the selection, each signalled on the UI thread.
    EXPECT_GE(changedOn.size(), 5U);
    for (const auto* thread : changedOn) {
        EXPECT_EQ(thread, application_->thread());
    }
}

// The program's UI thread waits for its workers once its main loop has ended: a worker's call
// must not wait for that loop then, and is served again when a loop runs.
TEST_F(QtPasteboardTest, AWorkerIsAnsweredAtOnceAfterTheMainLoopEndedAndServedAgainWhenALoopRuns)
{
    using namespace std::chrono_literals;
    QtPasteboard pasteboard;
    ASSERT_TRUE(pasteboard.setString("kept"));
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();

    // The UI thread waits for the worker without serving events, as the program's exit does.
    auto late = std::async(std::launch::async, [&] {
        const bool set = pasteboard.setString("written while quitting");
        return std::make_pair(set, pasteboard.items().size());
    });
    const bool answered = late.wait_for(10s) == std::future_status::ready;
    while (late.wait_for(5ms) != std::future_status::ready) {
        pump(); // frees a worker stuck waiting for the UI thread, so that the test can end
    }
    ASSERT_TRUE(answered) << "the worker waited for a UI thread that was waiting for it";
    EXPECT_EQ(late.get(), std::make_pair(false, std::size_t { 0 }));
    EXPECT_EQ(pasteboard.string(), "kept");

    // The UI thread serves events again: so are the worker's calls.
    pump();
    auto again = std::async(std::launch::async, [&] { return pasteboard.setString("written again"); });
    while (again.wait_for(5ms) != std::future_status::ready) {
        pump();
    }
    EXPECT_TRUE(again.get());
    EXPECT_EQ(pasteboard.string(), "written again");
}

} // namespace
} // namespace PlatformTests
