#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"

#include <algorithm>

#include "ChannelsKit/ChannelsError.h"

namespace CorvelleUI::ChannelSettingsCopy {

namespace {

struct SectionCopy {
    ChannelSettingsSection section;
    std::string_view rawValue;
    std::string_view title;
    std::string_view symbol;
};

constexpr std::array<SectionCopy, 7> settingsCopySections { {
    { ChannelSettingsSection::members, "members", "Members", "person.2" },
    { ChannelSettingsSection::invites, "invites", "Invites", "envelope" },
    { ChannelSettingsSection::meetingTypes, "meetingTypes", "Meeting types", "square.grid.2x2" },
    { ChannelSettingsSection::lenses, "lenses", "Lenses", "camera.aperture" },
    { ChannelSettingsSection::policies, "policies", "Policies", "slider.horizontal.3" },
    { ChannelSettingsSection::reports, "reports", "Reports", "doc.text.magnifyingglass" },
    { ChannelSettingsSection::dangerZone, "dangerZone", "Danger zone", "exclamationmark.triangle" },
} };

const SectionCopy& settingsCopyOf(ChannelSettingsSection section)
{
    return settingsCopySections[static_cast<std::size_t>(section)];
}

template <std::size_t N>
std::string_view settingsCopyLookUp(const std::array<Option, N>& options, std::string_view value)
{
    const auto found = std::find_if(
        options.begin(), options.end(), [&](const Option& option) { return option.first == value; });
    return found == options.end() ? options.front().second : found->second;
}

} // namespace

std::string_view toString(ChannelSettingsSection section) { return settingsCopyOf(section).rawValue; }

std::optional<ChannelSettingsSection> channelSettingsSectionFromString(std::string_view text)
{
    for (const auto& copy : settingsCopySections) {
        if (copy.rawValue == text) {
            return copy.section;
        }
    }
    return std::nullopt;
}

std::string_view sectionTitle(ChannelSettingsSection section) { return settingsCopyOf(section).title; }
std::string_view sectionSymbol(ChannelSettingsSection section) { return settingsCopyOf(section).symbol; }

std::string_view channelVisibilityLabel(std::string_view value)
{
    return settingsCopyLookUp(channelVisibilityOptions, value);
}
std::string_view dashboardPolicyLabel(std::string_view value)
{
    return settingsCopyLookUp(dashboardPolicyOptions, value);
}
std::string_view cadenceLabel(std::string_view value) { return settingsCopyLookUp(cadenceOptions, value); }

std::string_view roleLabel(ChannelsKit::ChannelRole role)
{
    switch (role) {
    case ChannelsKit::ChannelRole::owner:
        return "Owner";
    case ChannelsKit::ChannelRole::admin:
        return "Admin";
    case ChannelsKit::ChannelRole::member:
        break;
    }
    return "Member";
}

std::string_view reportVisibilityLabel(std::string_view value)
{
    if (value == "channel") {
        return "Everyone in channel";
    }
    if (value == "owner_admins") {
        return "Person + admins";
    }
    if (value == "custom") {
        return "Custom people…";
    }
    return "Admins only";
}

std::string_view reportVisibilityDescription(std::string_view value)
{
    if (value == "channel") {
        return "Everyone in the channel can see this report.";
    }
    if (value == "owner_admins") {
        return "The person and admins can see this report.";
    }
    if (value == "custom") {
        return "Only the people you pick can see this report.";
    }
    return "Only admins can see this report.";
}

std::string_view reportScheduleLabel(const ChannelsKit::ReportKit& kit)
{
    if (!kit.enabled) {
        return "Off";
    }
    if (kit.schedule == "daily") {
        return "Daily";
    }
    if (kit.schedule == "weekly") {
        return "Weekly";
    }
    if (kit.schedule == "monthly") {
        return "Monthly";
    }
    return "Off";
}

std::string_view analysisVisibilityPhrase(std::string_view value)
{
    if (value == "participants") {
        return "participants only";
    }
    if (value == "owner_admins") {
        return "the person and admins";
    }
    if (value == "custom") {
        return "the people you pick";
    }
    return "everyone who can see the call";
}

std::string analysisVisibilityCaption(std::string_view value)
{
    return std::string("New analyses of this meeting type start visible to: ") + std::string(analysisVisibilityPhrase(value));
}

std::string characterCountLabel(long long count) { return std::to_string(count) + " / 12000"; }

std::string errorText(const std::exception_ptr& error, RefusalWording wording)
{
    try {
        std::rethrow_exception(error);
    } catch (const ChannelsKit::ChannelsError& failure) {
        if (failure.kind() == ChannelsKit::ChannelsError::Kind::onlyAdmins) {
            if (wording == RefusalWording::lenses) {
                return std::string(onlyAdminsLensesText);
            }
            if (wording == RefusalWording::reportTypes) {
                return std::string(onlyAdminsReportTypesText);
            }
        }
        return std::string(failure.userMessage());
    } catch (...) {
        return std::string(somethingWentWrongText);
    }
}

} // namespace CorvelleUI::ChannelSettingsCopy
