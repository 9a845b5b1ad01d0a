#include "Platform/XTestKeyEventSynthesizer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Platform/DesktopTestTools.h"
#include "TestSupport/CommandOutput.h"
#include "TestSupport/ScratchFolder.h"

namespace PlatformTests {
namespace {

using Platform::XTestKeyEventSynthesizer;

std::u16string utf16(const std::string& text)
{
    std::u16string units;
    for (std::size_t index = 0; index < text.size();) {
        const auto lead = static_cast<unsigned char>(text[index]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int extra = 1; extra < length; ++extra) {
            point = (point << 6) | (static_cast<unsigned char>(text[index + extra]) & 0x3F);
        }
        index += length;
        if (point > 0xFFFF) {
            units.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(point));
        }
    }
    return units;
}

// Chunks of at most 16 units that never split a surrogate pair, as the typer hands them over.
void typeInChunks(XTestKeyEventSynthesizer& synthesizer, const std::string& text)
{
    const auto units = utf16(text);
    for (std::size_t start = 0; start < units.size();) {
        std::size_t length = std::min<std::size_t>(16, units.size() - start);
        if (start + length < units.size() && (units[start + length - 1] & 0xFC00) == 0xD800) {
            --length;
        }
        ASSERT_TRUE(synthesizer.postUnicodeString(std::u16string_view(units).substr(start, length)));
        start += length;
    }
}

// Several distinct characters that no key carries, twice over (so spare keycodes are reused),
// between plain ASCII, shifted ASCII and characters of the layout's other levels.
const std::string mixedText = "Hello, World! é ß ö 😀 — ça va? Ünïcödé ☃ 漢字 ok end é ß ö 😀";

class XTestKeyEventSynthesizerTyping : public ::testing::TestWithParam<TestTextWindow::Toolkit> { };

TEST_P(XTestKeyEventSynthesizerTyping, TypesEveryCharacterIntoTheFocusedFieldWithoutLosingAny)
{
    XTestKeyEventSynthesizer synthesizer;
    ASSERT_TRUE(synthesizer.canPost());
    TestTextWindow window(GetParam());
    ASSERT_TRUE(window.waitUntilFocused());

    typeInChunks(synthesizer, mixedText);

    EXPECT_EQ(window.waitForText(mixedText), mixedText);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, XTestKeyEventSynthesizerTyping,
    ::testing::Values(TestTextWindow::Toolkit::gtk, TestTextWindow::Toolkit::qt),
    [](const auto& info) { return info.param == TestTextWindow::Toolkit::gtk ? "Gtk" : "Qt"; });

TEST(XTestKeyEventSynthesizer, TypesTheSameTextWhileTheUserHoldsShift)
{
    XTestKeyEventSynthesizer synthesizer;
    TestTextWindow window(TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(window.waitUntilFocused());

    pressKey("Shift_L");
    typeInChunks(synthesizer, "abc é");
    releaseKey("Shift_L");

    EXPECT_EQ(window.waitForText("abc é"), "abc é");
}

TEST(XTestKeyEventSynthesizer, ATabOrLineBreakInTheTextIsASpaceAndNoControlIsTyped)
{
    XTestKeyEventSynthesizer synthesizer;
    TestTextWindow window(TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(window.waitUntilFocused());

    // A Tab key would move the focus out of the field (nothing after it would arrive), a Return
    // would activate it, a BackSpace would eat the character before.
    typeInChunks(synthesizer, "one\ttwo\nthree\r\bfour\x1b!");

    EXPECT_EQ(window.waitForText("one two three four!"), "one two three four!");
}

using TestSupport::commandOutput;

// Kate's editor takes no text from a key whose character lies beyond the Basic Multilingual
// Plane: an emoji typed into Kate vanishes. The synthesizer types nothing from such a character on
// and says so, so that its caller keeps the text.
TEST(XTestKeyEventSynthesizer, StopsBeforeACharacterKatesEditorWouldDropAndSaysSo)
{
    XTestKeyEventSynthesizer synthesizer;
    ASSERT_TRUE(synthesizer.canPost());
    const TestSupport::ScratchFolder folder("kate", "/tmp");
    const auto document = folder.path() / "document.txt";
    std::ofstream(document).close();
    const std::string home = (folder.path() / "home").string();
    std::filesystem::create_directories(home);
    const pid_t kate = static_cast<pid_t>(std::stol(commandOutput("HOME='" + home + "' XDG_CONFIG_HOME='" + home
        + "/config' /usr/bin/kate -n '" + document.string() + "' >/dev/null 2>&1 & echo $!")));
    const auto activePid = [] { return commandOutput("xdotool getactivewindow getwindowpid 2>/dev/null"); };
    const bool inFront
        = waitUntil([&] { return activePid() == std::to_string(kate) + "\n"; }, std::chrono::seconds(30));
    if (inFront) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // its editor takes the keys
        EXPECT_TRUE(synthesizer.postUnicodeString(u"ab"));
        EXPECT_EQ(synthesizer.lastRefusedCharacter(), std::nullopt);
        EXPECT_FALSE(synthesizer.postUnicodeString(u"c\U0001F389d"));
        EXPECT_EQ(synthesizer.lastRefusedCharacter(), U'\U0001F389') << "the character it stopped before";
        // Characters of the plane its editor reads still go in.
        EXPECT_TRUE(synthesizer.postUnicodeString(u" \u00E9\u6F22"));
        EXPECT_EQ(synthesizer.lastRefusedCharacter(), std::nullopt);
        pressKey("Control_L");
        pressKey("s");
        releaseKey("s");
        releaseKey("Control_L");
        EXPECT_TRUE(waitUntil([&] {
            std::ifstream stream(document);
            std::string line;
            std::getline(stream, line);
            return line == "abc \xC3\xA9\xE6\xBC\xA2";
        })) << "Kate's document holds: "
            << commandOutput("cat '" + document.string() + "'");
    }
    ::kill(kate, SIGTERM);
    ASSERT_TRUE(inFront) << "Kate's window did not come in front";
}

} // namespace
} // namespace PlatformTests
