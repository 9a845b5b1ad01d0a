#pragma once

#include <array>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ChannelsKit/ChannelRows.h"
#include "ChannelsKit/ReportRows.h"

// The channel settings' fixed texts, option tables and label functions. Pure; any thread.
namespace CorvelleUI::ChannelSettingsCopy {

// The seven sections, in the rail's order.
enum class ChannelSettingsSection { members, invites, meetingTypes, lenses, policies, reports, dangerZone };
inline constexpr std::array<ChannelSettingsSection, 7> allSections { ChannelSettingsSection::members,
    ChannelSettingsSection::invites, ChannelSettingsSection::meetingTypes, ChannelSettingsSection::lenses,
    ChannelSettingsSection::policies, ChannelSettingsSection::reports, ChannelSettingsSection::dangerZone };
std::string_view toString(ChannelSettingsSection section);
std::optional<ChannelSettingsSection> channelSettingsSectionFromString(std::string_view text);
std::string_view sectionTitle(ChannelSettingsSection section);
// The symbol drawn beside the section's title in the rail.
std::string_view sectionSymbol(ChannelSettingsSection section);

// One choice of a picker: the stored value and the label shown for it.
using Option = std::pair<std::string_view, std::string_view>;
inline constexpr std::array<Option, 3> channelVisibilityOptions { { { "channel", "Everyone in channel" },
    { "participants", "Participants only" }, { "participants_admins", "Participants + admins" } } };
inline constexpr std::array<Option, 3> dashboardPolicyOptions { { { "all", "Everyone's numbers" },
    { "own", "Only their own" }, { "none", "Hidden" } } };
inline constexpr std::array<Option, 4> cadenceOptions { { { "none", "No cadence" }, { "weekly", "Weekly" },
    { "biweekly", "Every 2 weeks" }, { "monthly", "Monthly" } } };
// "Custom people…" ends in the one ellipsis character.
inline constexpr std::array<Option, 4> analysisVisibilityOptions { { { "inherit", "Everyone who can see the call" },
    { "participants", "Participants only" }, { "owner_admins", "Person + admins" },
    { "custom", "Custom people\u2026" } } };
inline constexpr std::array<Option, 4> reportVisibilityOptions { { { "channel", "Everyone in channel" },
    { "admins", "Admins only" }, { "owner_admins", "Person + admins" }, { "custom", "Custom people\u2026" } } };
inline constexpr std::array<Option, 4> reportScheduleOptions { { { "off", "Off" }, { "daily", "Daily" },
    { "weekly", "Weekly" }, { "monthly", "Monthly" } } };
inline constexpr std::array<std::string_view, 6> meetingTypeColorTokens { "royal", "plum", "gold", "teal", "rose",
    "sage" };

std::string_view channelVisibilityLabel(std::string_view value);
std::string_view dashboardPolicyLabel(std::string_view value);
std::string_view cadenceLabel(std::string_view value);
std::string_view roleLabel(ChannelsKit::ChannelRole role);
std::string_view reportVisibilityLabel(std::string_view value);
std::string_view reportVisibilityDescription(std::string_view value);
std::string_view reportScheduleLabel(const ChannelsKit::ReportKit& kit);
std::string_view analysisVisibilityPhrase(std::string_view value);
std::string analysisVisibilityCaption(std::string_view value);
// "532 / 12000".
std::string characterCountLabel(long long count);

// What a failed operation shows: a channel error's own sentence, any other failure the server
// case's. The lens and report-type operations word a refusal as their own.
enum class RefusalWording { general, lenses, reportTypes };
std::string errorText(const std::exception_ptr& error, RefusalWording wording = RefusalWording::general);

inline constexpr std::string_view loadFailedText = "Couldn't load settings.";
inline constexpr std::string_view inviteSentNotice = "They'll join when they create their account.";
inline constexpr std::string_view alreadyMemberNotice = "Already a member.";
inline constexpr std::string_view noInvitesText = "No pending invites.";
inline constexpr std::string_view noMeetingTypesText = "No meeting types yet.";
inline constexpr std::string_view lensesIntroText = "Reusable analysis lenses your meeting types can share.";
inline constexpr std::string_view builtInTag = "Built-in";
inline constexpr std::string_view onlyAdminsLensesText = "Only admins can change lenses.";
inline constexpr std::string_view reportsIntroText = "Report types Zibbo composes over this channel's calls.";
inline constexpr std::string_view noReportTypesText = "No report types yet.";
inline constexpr std::string_view onlyAdminsReportTypesText = "Only admins can change report types.";
inline constexpr std::string_view defaultVisibilityDescription
    = "The visibility a shared call gets by default. Per-call overrides still apply.";
inline constexpr std::string_view dashboardPolicyDescription = "What a member sees on the channel Dashboard.";
inline constexpr std::string_view dashboardHint = "Controls what members see on the Dashboard tab.";
inline constexpr std::string_view onlyOwnerDeletesText = "Only the channel owner can delete it.";
inline constexpr std::string_view deleteWarningText = "This can't be undone. Type the channel name to confirm.";
inline constexpr std::string_view noLensText = "None (use inline)";
inline constexpr std::string_view noSubjectText = "No specific person";
inline constexpr std::string_view importTrimmedNotice = "Trimmed to 12,000 characters.";
inline constexpr std::string_view importFailedText = "Couldn't read that file.";
inline constexpr std::string_view somethingWentWrongText = "Something went wrong — please try again.";

} // namespace CorvelleUI::ChannelSettingsCopy
