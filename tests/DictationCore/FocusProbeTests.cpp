#include "DictationCore/FocusProbe.h"

#include <gtest/gtest.h>

#include "DictationCore/DeliveryText.h"

using namespace DictationCore;

TEST(FocusProbe, ClassifiesTypableElementsAndTextTargets)
{
    using S = std::optional<std::string>;
    struct Case {
        S role;
        S subrole;
        bool settable;
        bool insideWebArea;
        bool typable;
        bool target;
    } cases[] = {
        { "AXTextArea", std::nullopt, false, false, true, true },
        { std::nullopt, "AXSecureTextField", false, false, true, true },
        { "AXWebArea", std::nullopt, true, false, false, true },
        { "AXButton", std::nullopt, true, false, true, true },
        { "AXButton", std::nullopt, false, false, false, false },
        { std::nullopt, std::nullopt, true, false, true, true },
        { "AXGroup", std::nullopt, false, true, false, true },
        { "AXComboBox", std::nullopt, false, false, true, true },
        { "AXSearchField", std::nullopt, false, false, true, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FocusProbe::isTypable(c.role, c.subrole, c.settable), c.typable) << c.role.value_or("nil");
        EXPECT_EQ(FocusProbe::isTextTarget(c.role, c.subrole, c.settable, c.insideWebArea), c.target)
            << c.role.value_or("nil");
    }
}

TEST(DeliveryText, KeepsNewlinesAndTabsAndDropsEveryOtherControlCharacter)
{
    const std::pair<std::string, std::string> cases[] = {
        { "plain text", "plain text" },
        { "a\tb\nc", "a\tb\nc" },
        { "one\r\ntwo\rthree", "one\ntwo\nthree" },
        { std::string("nul\0byte", 8), "nulbyte" },
        { "bell\x07 esc\x1b del\x7f", "bell esc del" },
        { "c1\xc2\x9b"
          "x",
            "c1x" },
        { "caf\xc3\xa9 \xf0\x9f\x91\x8d", "caf\xc3\xa9 \xf0\x9f\x91\x8d" },
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(DeliveryText::withoutControlCharacters(input), expected);
    }
    EXPECT_TRUE(DeliveryText::containsLineBreak("a\nb"));
    EXPECT_FALSE(DeliveryText::containsLineBreak("a\tb"));
}

TEST(FocusProbe, KnowsAPasswordFieldByItsRoleOrSubrole)
{
    struct Case {
        std::optional<std::string> role;
        std::optional<std::string> subrole;
        bool password;
    } cases[] = {
        { "password text", std::nullopt, true },
        { "Password Text", std::nullopt, true },
        { "AXTextField", "AXSecureTextField", true },
        { "AXSecureTextField", std::nullopt, true },
        { "AXTextField", std::nullopt, false },
        { "text", std::nullopt, false },
        { "password", std::nullopt, false },
        { std::nullopt, std::nullopt, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FocusProbe::isPasswordField(c.role, c.subrole), c.password)
            << c.role.value_or("(none)") << " / " << c.subrole.value_or("(none)");
        EXPECT_EQ(FocusProbe::isPasswordRole(c.role), c.password && (!c.subrole || c.role == "AXSecureTextField"))
            << c.role.value_or("(none)");
    }
}
