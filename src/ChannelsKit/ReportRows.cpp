#include "ChannelsKit/ReportRows.h"

#include "ChannelsKit/RowCoding.h"

namespace ChannelsKit {

using namespace RowCoding;

namespace {

// The shared rule of kits and reports: a known visibility keeps its viewers, anything else is
// "admins" and the viewers are not read.
void readVisibility(const json& in, std::string& visibility, std::vector<std::string>& viewers)
{
    const auto raw = maybe<std::string>(in, "visibility");
    if (raw && reportVisibilityFromString(*raw)) {
        visibility = *raw;
        viewers = textList(in, "viewers");
    } else {
        visibility = "admins";
        viewers.clear();
    }
}

} // namespace

std::string_view label(ReportVisibility value)
{
    switch (value) {
    case ReportVisibility::channel:
        return "Everyone in channel";
    case ReportVisibility::admins:
        return "Admins only";
    case ReportVisibility::ownerAdmins:
        return "Person + admins";
    case ReportVisibility::custom:
        return "Custom people\u2026";
    }
    return {};
}

std::string_view label(ReportSchedule value)
{
    switch (value) {
    case ReportSchedule::off:
        return "Off";
    case ReportSchedule::daily:
        return "Daily";
    case ReportSchedule::weekly:
        return "Weekly";
    case ReportSchedule::monthly:
        return "Monthly";
    }
    return {};
}

void to_json(json& out, const ReportKit& row)
{
    out = json::object();
    out["id"] = row.id;
    out["channel_id"] = row.channelID;
    out["name"] = row.name;
    out["meeting_type_ids"] = row.meetingTypeIDs;
    put(out, "analysis_instructions", row.analysisInstructions);
    out["visibility"] = row.visibility;
    out["viewers"] = row.viewers;
    put(out, "subject_id", row.subjectID);
    out["schedule"] = row.schedule;
    out["enabled"] = row.enabled;
    put(out, "last_posted_period", row.lastPostedPeriod);
}

void from_json(const json& in, ReportKit& row)
{
    row.id = text(in, "id");
    row.channelID = text(in, "channel_id");
    row.name = text(in, "name");
    row.meetingTypeIDs = textList(in, "meeting_type_ids");
    row.analysisInstructions = maybe<std::string>(in, "analysis_instructions");
    readVisibility(in, row.visibility, row.viewers);
    row.subjectID = maybe<std::string>(in, "subject_id");
    const auto schedule = maybe<std::string>(in, "schedule");
    row.schedule = schedule && reportScheduleFromString(*schedule) ? *schedule : "off";
    row.enabled = valueOr<bool>(in, "enabled", true);
    row.lastPostedPeriod = maybe<std::string>(in, "last_posted_period");
}

void to_json(json& out, const ChannelReport& row)
{
    out = json::object();
    out["id"] = row.id;
    out["channel_id"] = row.channelID;
    put(out, "kit_id", row.kitID);
    put(out, "period_key", row.periodKey);
    put(out, "period_label", row.periodLabel);
    put(out, "title", row.title);
    put(out, "body", row.body);
    out["visibility"] = row.visibility;
    out["viewers"] = row.viewers;
    put(out, "subject_id", row.subjectID);
    put(out, "generated_by", row.generatedBy);
    put(out, "generated_at", row.generatedAt);
}

void from_json(const json& in, ChannelReport& row)
{
    row.id = text(in, "id");
    row.channelID = text(in, "channel_id");
    row.kitID = maybe<std::string>(in, "kit_id");
    row.periodKey = maybe<std::string>(in, "period_key");
    row.periodLabel = maybe<std::string>(in, "period_label");
    row.title = maybe<std::string>(in, "title");
    row.body = maybe<std::string>(in, "body");
    readVisibility(in, row.visibility, row.viewers);
    row.subjectID = maybe<std::string>(in, "subject_id");
    row.generatedBy = maybe<std::string>(in, "generated_by");
    row.generatedAt = maybe<std::string>(in, "generated_at");
}

void to_json(json& out, const ChannelRoutine& row)
{
    out = json::object();
    out["id"] = row.id;
    out["channel_id"] = row.channelID;
    out["kind"] = row.kind;
    out["enabled"] = row.enabled;
    put(out, "last_posted_period", row.lastPostedPeriod);
}

void from_json(const json& in, ChannelRoutine& row)
{
    row.id = text(in, "id");
    row.channelID = text(in, "channel_id");
    row.kind = text(in, "kind");
    row.enabled = valueOr<bool>(in, "enabled", true);
    row.lastPostedPeriod = maybe<std::string>(in, "last_posted_period");
}

void to_json(json& out, const ReportKitPatch& patch)
{
    out = json::object();
    put(out, "name", patch.name);
    put(out, "meeting_type_ids", patch.meetingTypeIDs);
    put(out, "analysis_instructions", patch.analysisInstructions);
    put(out, "visibility", patch.visibility);
    put(out, "viewers", patch.viewers);
    put(out, "subject_id", patch.subjectID);
    put(out, "schedule", patch.schedule);
    put(out, "enabled", patch.enabled);
}

} // namespace ChannelsKit
