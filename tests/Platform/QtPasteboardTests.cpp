#include "Platform/QtPasteboard.h"

#include <QGuiApplication>

#include <cstdlib>
#include <future>
#include <thread>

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

} // namespace
} // namespace PlatformTests
