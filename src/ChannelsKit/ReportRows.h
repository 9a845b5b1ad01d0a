#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChannelsKit/Vocabulary.h"
#include "Support/Json.h"

namespace ChannelsKit {

enum class ReportVisibility { channel, admins, ownerAdmins, custom };
inline constexpr RawValueTable<ReportVisibility, 4> reportVisibilityTexts { {
    { ReportVisibility::channel, "channel" },
    { ReportVisibility::admins, "admins" },
    { ReportVisibility::ownerAdmins, "owner_admins" },
    { ReportVisibility::custom, "custom" },
} };
inline std::string_view toString(ReportVisibility value)
{
    return rawValue(reportVisibilityTexts, value);
}
inline std::optional<ReportVisibility> reportVisibilityFromString(std::string_view text)
{
    return fromRawValue(reportVisibilityTexts, text);
}
std::string_view label(ReportVisibility value);

enum class ReportSchedule { off, daily, weekly, monthly };
inline constexpr RawValueTable<ReportSchedule, 4> reportScheduleTexts { {
    { ReportSchedule::off, "off" },
    { ReportSchedule::daily, "daily" },
    { ReportSchedule::weekly, "weekly" },
    { ReportSchedule::monthly, "monthly" },
} };
inline std::string_view toString(ReportSchedule value)
{
    return rawValue(reportScheduleTexts, value);
}
inline std::optional<ReportSchedule> reportScheduleFromString(std::string_view text)
{
    return fromRawValue(reportScheduleTexts, text);
}
std::string_view label(ReportSchedule value);

enum class RoutineKind { daily, weekly, monthly };
inline constexpr RawValueTable<RoutineKind, 3> routineKindTexts { {
    { RoutineKind::daily, "daily" },
    { RoutineKind::weekly, "weekly" },
    { RoutineKind::monthly, "monthly" },
} };
inline std::string_view toString(RoutineKind value)
{
    return rawValue(routineKindTexts, value);
}
inline std::optional<RoutineKind> routineKindFromString(std::string_view text)
{
    return fromRawValue(routineKindTexts, text);
}

// A row of "channel_report_kits". A visibility that is not one of the four texts reads as
// "admins" with no viewers (and "viewers" is then not read); an unknown schedule as "off"; a
// missing "enabled" as true.
struct ReportKit {
    std::string id;
    std::string channelID;
    std::string name;
    std::vector<std::string> meetingTypeIDs;
    std::optional<std::string> analysisInstructions;
    std::string visibility = "admins";
    std::vector<std::string> viewers;
    std::optional<std::string> subjectID;
    std::string schedule = "off";
    bool enabled = true;
    std::optional<std::string> lastPostedPeriod;

    bool operator==(const ReportKit&) const = default;
};

// A row of "channel_reports", with the visibility rule of `ReportKit`.
struct ChannelReport {
    std::string id;
    std::string channelID;
    std::optional<std::string> kitID;
    std::optional<std::string> periodKey;
    std::optional<std::string> periodLabel;
    std::optional<std::string> title;
    std::optional<std::string> body;
    std::string visibility = "admins";
    std::vector<std::string> viewers;
    std::optional<std::string> subjectID;
    std::optional<std::string> generatedBy;
    std::optional<std::string> generatedAt;

    bool operator==(const ChannelReport&) const = default;
};

// A row of "channel_routines"; `kind` is stored as sent.
struct ChannelRoutine {
    std::string id;
    std::string channelID;
    std::string kind;
    bool enabled = true;
    std::optional<std::string> lastPostedPeriod;

    bool operator==(const ChannelRoutine&) const = default;
};

// The update body of a report kit: only the fields that are set are written; never null.
struct ReportKitPatch {
    std::optional<std::string> name;
    std::optional<std::vector<std::string>> meetingTypeIDs;
    std::optional<std::string> analysisInstructions;
    std::optional<std::string> visibility;
    std::optional<std::vector<std::string>> viewers;
    std::optional<std::string> subjectID;
    std::optional<std::string> schedule;
    std::optional<bool> enabled;

    bool operator==(const ReportKitPatch&) const = default;
};

void to_json(Support::Json::json& out, const ReportKit& row);
void from_json(const Support::Json::json& in, ReportKit& row);
void to_json(Support::Json::json& out, const ChannelReport& row);
void from_json(const Support::Json::json& in, ChannelReport& row);
void to_json(Support::Json::json& out, const ChannelRoutine& row);
void from_json(const Support::Json::json& in, ChannelRoutine& row);
void to_json(Support::Json::json& out, const ReportKitPatch& patch);

} // namespace ChannelsKit
