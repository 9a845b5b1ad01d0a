#include "DictationCore/TypingTarget.h"

#include <gtest/gtest.h>

#include "DictationCore/DeliveryText.h"
#include "DictationCore/FocusProbe.h"
#include "DictationCore/PasteVerification.h"

using namespace DictationCore;
using Verdict = TypingTarget::Verdict;
using Chord = DictationCore::KeyEventSynthesizer::PasteChord;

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

TEST(TerminalPaste, XtermPastesThePrimarySelectionWithShiftInsertOtherTerminalsTheClipboard)
{
    struct Case {
        std::optional<std::string> app;
        bool terminal;
        bool primary;
        Chord chord;
    } cases[] = {
        { "XTerm", true, true, Chord::shiftInsert },
        { "debian-xterm", true, true, Chord::shiftInsert },
        { "xterm", true, true, Chord::shiftInsert },
        { "UXTerm", true, true, Chord::shiftInsert },
        { "org.gnome.Terminal", true, false, Chord::controlShiftV },
        { "org.kde.konsole", true, false, Chord::controlShiftV },
        { "xterm-256color", false, false, Chord::controlShiftV },
        { "org.gnome.TextEditor", false, false, Chord::controlShiftV },
        { std::nullopt, false, false, Chord::controlShiftV },
    };
    for (const auto& c : cases) {
        const auto name = c.app.value_or("(none)");
        EXPECT_EQ(PasteConfirmabilityRule::isTerminal(c.app), c.terminal) << name;
        EXPECT_EQ(TerminalPaste::pastesPrimarySelection(c.app), c.primary) << name;
        EXPECT_EQ(TerminalPaste::chord(c.app), c.chord) << name;
    }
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
