#include "CorvelleUI/Channels/ChannelPageShell.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using CorvelleUI::ChannelMemberDisplay;
using CorvelleUI::ChannelPageShell;
using CorvelleUI::ChannelSubTab;

namespace {

std::vector<std::string> titlesOf(const std::vector<ChannelPageShell::SubTabButton>& buttons)
{
    std::vector<std::string> titles;
    for (const auto& button : buttons) {
        titles.push_back(button.title);
    }
    return titles;
}

} // namespace

TEST(ChannelPageShell, ShowsSevenOrEightTabsInTheBarsOrderWithSettingsForEveryMember)
{
    const std::vector<std::string> seven { "Overview", "Agenda", "Calls", "Tasks", "Chat", "Reports", "Settings" };
    const std::vector<std::string> eight { "Overview", "Agenda", "Calls", "Tasks", "Chat", "Dashboard", "Reports",
        "Settings" };
    struct Case {
        const char* name;
        bool canSeeDashboard;
        std::vector<std::string> titles;
    };
    for (const Case& c : { Case { "closed dashboard", false, seven }, Case { "open dashboard", true, eight } }) {
        EXPECT_EQ(
            titlesOf(ChannelPageShell::subTabButtons(ChannelSubTab::overview, c.canSeeDashboard, false)), c.titles)
            << c.name;
    }
}

TEST(ChannelPageShell, SelectsOnlyTheCurrentTabAndNoneWhenItsButtonIsHidden)
{
    for (const auto tab : { ChannelSubTab::notes, ChannelSubTab::settings }) {
        const auto buttons = ChannelPageShell::subTabButtons(tab, false, false);
        ASSERT_EQ(buttons.size(), 7U);
        for (const auto& button : buttons) {
            EXPECT_EQ(button.selected, button.tab == tab) << CorvelleUI::toString(tab) << ": " << button.title;
        }
    }
    for (const auto& button : ChannelPageShell::subTabButtons(ChannelSubTab::dashboard, false, false)) {
        EXPECT_FALSE(button.selected) << button.title;
    }
}

TEST(ChannelPageShell, MarksOnlyOverviewWhileThePageHasUnsavedEdits)
{
    const auto buttons = ChannelPageShell::subTabButtons(ChannelSubTab::agenda, true, true);
    EXPECT_EQ(buttons.front().text(), "Overview \u2022");
    EXPECT_EQ(buttons.front().accessibleName(), "Overview, unsaved changes");
    for (std::size_t index = 1; index < buttons.size(); ++index) {
        EXPECT_EQ(buttons[index].text(), buttons[index].title);
        EXPECT_EQ(buttons[index].accessibleName(), buttons[index].title);
    }
    const auto clean = ChannelPageShell::subTabButtons(ChannelSubTab::agenda, true, false);
    EXPECT_EQ(clean.front().text(), "Overview");
    EXPECT_EQ(clean.front().accessibleName(), "Overview");
}

TEST(ChannelPageShell, ShowsTheChatCardForAClosedDashboardHoweverItWasSetAndSettingsToEveryone)
{
    struct Case {
        ChannelSubTab tab;
        bool canSeeDashboard;
        std::string content;
    };
    for (const Case& c : {
             Case { ChannelSubTab::dashboard, false, "chat" },
             Case { ChannelSubTab::dashboard, true, "dashboard" },
             Case { ChannelSubTab::settings, false, "settings" },
             Case { ChannelSubTab::settings, true, "settings" },
             Case { ChannelSubTab::notes, false, "chat" },
             Case { ChannelSubTab::overview, false, "overview" },
             Case { ChannelSubTab::agenda, false, "agenda" },
             Case { ChannelSubTab::calls, false, "calls" },
             Case { ChannelSubTab::tasks, false, "tasks" },
             Case { ChannelSubTab::reports, false, "reports" },
         }) {
        EXPECT_EQ(ChannelPageShell::content(c.tab, c.canSeeDashboard), c.content)
            << CorvelleUI::toString(c.tab) << " dashboard=" << c.canSeeDashboard;
    }
}

TEST(ChannelPageShell, DrawsTheFirstEightMembersWithTheUsersOwnEmphasisedAndCountsThemAll)
{
    std::vector<ChannelMemberDisplay> members;
    for (int index = 0; index < 9; ++index) {
        members.push_back({ .userID = "u-" + std::to_string(index),
            .email = index == 1 ? std::optional<std::string>("ben.ortiz@example.com") : std::nullopt,
            .role = "member" });
    }
    const auto avatars = ChannelPageShell::avatarsOf(members, std::string("u-1"));
    ASSERT_EQ(avatars.size(), 8U);
    EXPECT_EQ(avatars.back().userID, "u-7");
    EXPECT_EQ(avatars[1].initials, "BO");
    EXPECT_EQ(avatars[1].tooltip, "ben.ortiz@example.com");
    EXPECT_TRUE(avatars[1].emphasised);
    // Without an address: initials from the id and the id as the tooltip.
    EXPECT_EQ(avatars[0].initials, "U0");
    EXPECT_EQ(avatars[0].tooltip, "u-0");
    for (std::size_t index = 0; index < avatars.size(); ++index) {
        EXPECT_EQ(avatars[index].emphasised, index == 1) << index;
    }
    for (const auto& avatar : ChannelPageShell::avatarsOf(members, std::nullopt)) {
        EXPECT_FALSE(avatar.emphasised) << avatar.userID;
    }
    EXPECT_EQ(ChannelPageShell::membersLabel(members.size()), "9 members");
    EXPECT_EQ(ChannelPageShell::membersLabel(1), "1 members");
}

TEST(ChannelPageShell, WelcomesWithFourStepsThreeOfThemOpeningTheirTab)
{
    const auto& steps = ChannelPageShell::welcomeStepTable();
    ASSERT_EQ(steps.size(), 4U);
    EXPECT_EQ(steps[0].text, "Schedule a meeting");
    EXPECT_EQ(steps[0].identifier, "channel-welcome-agenda");
    EXPECT_EQ(steps[0].tab, ChannelSubTab::agenda);
    EXPECT_EQ(steps[1].text, "Record during its window \u2014 the Jottle shows the channel ribbon");
    EXPECT_TRUE(steps[1].label.empty());
    EXPECT_EQ(steps[2].label, "Open Calls");
    EXPECT_EQ(steps[2].identifier, "channel-welcome-calls");
    EXPECT_EQ(steps[2].tab, ChannelSubTab::calls);
    EXPECT_EQ(steps[3].text, "Ask @zibbo anything in Chat");
    EXPECT_EQ(steps[3].label, "Open Chat");
    EXPECT_EQ(steps[3].identifier, "channel-welcome-chat");
    EXPECT_EQ(steps[3].tab, ChannelSubTab::notes);
}
