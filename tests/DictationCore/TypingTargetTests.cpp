#include "DictationCore/TypingTarget.h"

#include <gtest/gtest.h>

#include "DictationCore/DeliveryText.h"
#include "DictationCore/FocusProbe.h"
#include "DictationCore/PasteVerification.h"

using namespace DictationCore;
using Verdict = TypingTarget::Verdict;

TEST(TypingTarget, KeysGoOnlyToTheActiveWindowsFieldOrToTheTakesOwnWindow)
{
    constexpr std::uint32_t take = 0x400001;
    constexpr std::uint32_t other = 0x600001;
    struct Case {
        const char* name;
        TypingTarget::Facts facts;
        Verdict verdict;
    } cases[] = {
        { "a field of the active window's process", { take, 10, take, true, 10 }, Verdict::field },
        { "a field of the active window's process in another window than the take's", { other, 10, take, true, 10 },
            Verdict::field },
        { "the field of a process that is not in front (it closed)", { other, 20, take, true, 10 }, Verdict::moved },
        { "the same field, in the take's window", { take, 20, take, true, 10 }, Verdict::window },
        { "nothing focused, the take's window in front", { take, 20, take, false, std::nullopt }, Verdict::window },
        { "nothing focused, another window in front", { other, 20, take, false, std::nullopt }, Verdict::moved },
        { "nothing focused, no take window known", { other, 20, std::nullopt, false, std::nullopt }, Verdict::moved },
        { "an element whose process cannot be read", { other, 10, take, true, std::nullopt }, Verdict::moved },
        { "an active window without a process", { other, std::nullopt, take, true, 10 }, Verdict::moved },
        { "an active window without a process that is the take's", { take, std::nullopt, take, true, 10 },
            Verdict::window },
        { "no active window", { std::nullopt, 10, take, true, 10 }, Verdict::moved },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypingTarget::verdict(c.facts), c.verdict) << c.name;
    }
}

TEST(PasteConfirmabilityRule, KnowsTerminalsByTheirIdentifier)
{
    struct Case {
        std::optional<std::string> app;
        bool terminal;
    } cases[] = {
        { "XTerm", true },
        { "debian-xterm", true },
        { "xterm", true },
        { "UXTerm", true },
        { "org.gnome.Terminal", true },
        { "org.kde.konsole", true },
        { "xterm-256color", false },
        { "org.gnome.TextEditor", false },
        { std::nullopt, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasteConfirmabilityRule::isTerminal(c.app), c.terminal) << c.app.value_or("(none)");
    }
}

TEST(DeliveryText, DropsExplicitBidirectionalControlsAndKeepsRightToLeftLetters)
{
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        { "embeddings and override", "a\u202Ab\u202Bc\u202Cd\u202De\u202Ef", "abcdef" },
        { "isolates", "\u2066x\u2067y\u2068z\u2069", "xyz" },
        { "a reversed file name", "invoice\u202Efdp.exe", "invoicefdp.exe" },
        { "Hebrew and Arabic stay", "\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627",
            "\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627" },
        { "the characters beside the ranges stay", "\u2029\u202F\u2065\u206A", "\u2029\u202F\u2065\u206A" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeliveryText::withoutControlCharacters(c.text), c.expected) << c.name;
    }
}

TEST(DeliveryText, ATabBecomesASpaceAndAScreenfulIsTwoThousandCharactersOrFortyLines)
{
    EXPECT_EQ(DeliveryText::tabsAsSpaces("name\tvalue\t\t!"), "name value  !");
    struct Case {
        const char* name;
        std::string text;
        bool longer;
    } cases[] = {
        { "2 000 characters", std::string(2000, 'a'), false },
        { "2 001 characters", std::string(2001, 'a'), true },
        { "2 000 accented letters of two bytes",
            [] {
                std::string t;
                for (int i = 0; i < 2000; ++i) {
                    t += "\u00E9";
                }
                return t;
            }(),
            false },
        { "40 lines",
            [] {
                std::string t = "x";
                for (int i = 1; i < 40; ++i) {
                    t += "\nx";
                }
                return t;
            }(),
            false },
        { "41 lines",
            [] {
                std::string t = "x";
                for (int i = 1; i < 41; ++i) {
                    t += "\nx";
                }
                return t;
            }(),
            true },
        { "41 lines with CR LF",
            [] {
                std::string t = "x";
                for (int i = 1; i < 41; ++i) {
                    t += "\r\nx";
                }
                return t;
            }(),
            true },
        { "empty", "", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeliveryText::isLongerThanAScreenful(c.text), c.longer) << c.name;
    }
    const auto half = DeliveryText::extent(std::string(999, 'a') + "\n");
    EXPECT_FALSE((half + half).isLongerThanAScreenful());
    EXPECT_TRUE((half + half + DeliveryText::extent("a")).isLongerThanAScreenful());
}

TEST(DeliveryText, AFieldOfOneLineGetsASpaceForEachLineBreak)
{
    EXPECT_EQ(DeliveryText::lineBreaksAsSpaces("one\ntwo\r\nthree\rfour\n\nfive"), "one two three four  five");
    EXPECT_EQ(DeliveryText::lineBreaksAsSpaces("Grüße 😀"), "Grüße 😀");
    EXPECT_EQ(DeliveryText::firstLineBreak("ab\ncd"), 2u);
    EXPECT_EQ(DeliveryText::firstLineBreak("ab\rcd"), 2u);
    EXPECT_EQ(DeliveryText::firstLineBreak("abcd"), std::string::npos);
}

TEST(FocusProbe, OnlyContainersOfAWindowCountAsShowingNoField)
{
    for (const char* role : { "AXGroup", "AXFrame", "AXWindow", "AXFiller", "AXDrawingArea", "AXRootPane" }) {
        EXPECT_TRUE(FocusProbe::isGenericContainer(role)) << role;
    }
    EXPECT_TRUE(FocusProbe::isGenericContainer(std::nullopt));
    for (const char* role : { "AXButton", "AXList", "AXTextField", "AXWebArea", "AXMenuItem", "AXCheckBox" }) {
        EXPECT_FALSE(FocusProbe::isGenericContainer(role)) << role;
    }
}
