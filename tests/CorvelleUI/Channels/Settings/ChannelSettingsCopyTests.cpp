#include <gtest/gtest.h>

#include <stdexcept>

#include "ChannelsKit/ChannelsError.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"

namespace {

using namespace CorvelleUI::ChannelSettingsCopy;
using ChannelsKit::ChannelsError;

TEST(ChannelSettingsCopy, TheSectionsKeepTheirRawValuesTitlesAndSymbolsInRailOrder)
{
    struct Case {
        std::string_view raw;
        std::string_view title;
        std::string_view symbol;
    };
    const std::vector<Case> cases { { "members", "Members", "person.2" }, { "invites", "Invites", "envelope" },
        { "meetingTypes", "Meeting types", "square.grid.2x2" }, { "lenses", "Lenses", "camera.aperture" },
        { "policies", "Policies", "slider.horizontal.3" }, { "reports", "Reports", "doc.text.magnifyingglass" },
        { "dangerZone", "Danger zone", "exclamationmark.triangle" } };
    ASSERT_EQ(cases.size(), allSections.size());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const auto section = allSections[index];
        EXPECT_EQ(toString(section), cases[index].raw);
        EXPECT_EQ(sectionTitle(section), cases[index].title);
        EXPECT_EQ(sectionSymbol(section), cases[index].symbol);
        EXPECT_EQ(channelSettingsSectionFromString(cases[index].raw), section);
    }
    for (const auto* other : { "Members", "meeting-types", "", "danger zone" }) {
        EXPECT_FALSE(channelSettingsSectionFromString(other).has_value()) << other;
    }
}

TEST(ChannelSettingsCopy, LabelsFallBackToTheirListsFirstOptionOrTheirOwnDefault)
{
    struct Case {
        std::string_view (*label)(std::string_view);
        std::string_view value;
        std::string_view expected;
    };
    const std::vector<Case> cases {
        { channelVisibilityLabel, "channel", "Everyone in channel" },
        { channelVisibilityLabel, "participants", "Participants only" },
        { channelVisibilityLabel, "participants_admins", "Participants + admins" },
        { channelVisibilityLabel, "", "Everyone in channel" },
        { channelVisibilityLabel, "Participants", "Everyone in channel" },
        { dashboardPolicyLabel, "own", "Only their own" },
        { dashboardPolicyLabel, "none", "Hidden" },
        { dashboardPolicyLabel, "everything", "Everyone's numbers" },
        { cadenceLabel, "biweekly", "Every 2 weeks" },
        { cadenceLabel, "yearly", "No cadence" },
        { reportVisibilityLabel, "owner_admins", "Person + admins" },
        { reportVisibilityLabel, "custom", "Custom people…" },
        { reportVisibilityLabel, "channel", "Everyone in channel" },
        { reportVisibilityLabel, "public", "Admins only" },
        { reportVisibilityDescription, "custom", "Only the people you pick can see this report." },
        { reportVisibilityDescription, "public", "Only admins can see this report." },
        { analysisVisibilityPhrase, "owner_admins", "the person and admins" },
        { analysisVisibilityPhrase, "nobody", "everyone who can see the call" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.label(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(analysisVisibilityCaption("participants"),
        "New analyses of this meeting type start visible to: participants only");
    EXPECT_EQ(analysisVisibilityCaption("inherit"),
        "New analyses of this meeting type start visible to: everyone who can see the call");
    EXPECT_EQ(roleLabel(ChannelsKit::ChannelRole::owner), "Owner");
    EXPECT_EQ(roleLabel(ChannelsKit::ChannelRole::admin), "Admin");
    EXPECT_EQ(roleLabel(ChannelsKit::ChannelRole::member), "Member");
    EXPECT_EQ(characterCountLabel(532), "532 / 12000");
    EXPECT_EQ(characterCountLabel(12005), "12005 / 12000");
}

TEST(ChannelSettingsCopy, AScheduleReadsOffWhileItsKitIsDisabled)
{
    ChannelsKit::ReportKit kit;
    for (const auto& [schedule, label] : std::vector<std::pair<std::string, std::string_view>> {
             { "daily", "Daily" }, { "weekly", "Weekly" }, { "monthly", "Monthly" }, { "off", "Off" },
             { "hourly", "Off" } }) {
        kit.schedule = schedule;
        kit.enabled = true;
        EXPECT_EQ(reportScheduleLabel(kit), label) << schedule;
        kit.enabled = false;
        EXPECT_EQ(reportScheduleLabel(kit), "Off") << schedule;
    }
}

TEST(ChannelSettingsCopy, FailuresReadAsTheChannelErrorsSentenceOrTheirSectionsRefusal)
{
    using Kind = ChannelsError::Kind;
    struct Case {
        std::exception_ptr error;
        RefusalWording wording;
        std::string expected;
    };
    const std::vector<Case> cases {
        { std::make_exception_ptr(ChannelsError(Kind::onlyAdmins)), RefusalWording::general,
            "Only admins can do that." },
        { std::make_exception_ptr(ChannelsError(Kind::onlyAdmins)), RefusalWording::lenses,
            "Only admins can change lenses." },
        { std::make_exception_ptr(ChannelsError(Kind::onlyAdmins)), RefusalWording::reportTypes,
            "Only admins can change report types." },
        { std::make_exception_ptr(ChannelsError(Kind::forbidden)), RefusalWording::lenses,
            "You don't have access to that." },
        { std::make_exception_ptr(ChannelsError(Kind::alreadyInvited)), RefusalWording::general,
            "That person is already invited." },
        { std::make_exception_ptr(ChannelsError(Kind::network)), RefusalWording::general,
            "Can't reach the server — check your internet." },
        { std::make_exception_ptr(ChannelsError::server("row missing")), RefusalWording::general,
            "Something went wrong — please try again." },
        { std::make_exception_ptr(std::runtime_error("boom")), RefusalWording::reportTypes,
            "Something went wrong — please try again." },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorText(c.error, c.wording), c.expected);
    }
}

} // namespace
