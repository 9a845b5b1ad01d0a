#include "Platform/XTestKeyEventSynthesizer.h"

#include <gtest/gtest.h>

#include "Platform/DesktopTestTools.h"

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

} // namespace
} // namespace PlatformTests
