#include "ChannelsKit/MeetingRows.h"

#include "ChannelsKit/RowCoding.h"

namespace ChannelsKit {

using namespace RowCoding;

void to_json(json& out, const MeetingType& row)
{
    out = json::object();
    out["id"] = row.id;
    out["channel_id"] = row.channelID;
    out["name"] = row.name;
    put(out, "emoji", row.emoji);
    out["color"] = row.color;
    put(out, "lens_instructions", row.lensInstructions);
    out["default_visibility"] = row.defaultVisibility;
    out["cadence_hint"] = row.cadenceHint;
    out["auto_share"] = row.autoShare;
    out["position"] = row.position;
    put(out, "playbook", row.playbook);
    out["analysis_visibility"] = row.analysisVisibility;
    out["analysis_viewers"] = row.analysisViewers;
    out["auto_analyze"] = row.autoAnalyze;
    put(out, "lens_ref", row.lensRef);
    put(out, "created_at", row.createdAt);
    put(out, "deleted_at", row.deletedAt);
}

void from_json(const json& in, MeetingType& row)
{
    row.id = text(in, "id");
    row.channelID = text(in, "channel_id");
    row.name = text(in, "name");
    row.emoji = maybe<std::string>(in, "emoji");
    row.color = valueOr<std::string>(in, "color", "royal");
    row.lensInstructions = maybe<std::string>(in, "lens_instructions");
    row.defaultVisibility = valueOr<std::string>(in, "default_visibility", "channel");
    row.cadenceHint = valueOr<std::string>(in, "cadence_hint", "none");
    row.autoShare = valueOr<bool>(in, "auto_share", false);
    row.position = valueOr<std::int64_t>(in, "position", 0);
    row.playbook = maybe<std::string>(in, "playbook");
    row.analysisVisibility = valueOr<std::string>(in, "analysis_visibility", "inherit");
    row.analysisViewers = textList(in, "analysis_viewers");
    row.autoAnalyze = valueOr<bool>(in, "auto_analyze", true);
    row.lensRef = maybe<std::string>(in, "lens_ref");
    row.createdAt = maybe<std::string>(in, "created_at");
    row.deletedAt = maybe<std::string>(in, "deleted_at");
}

void to_json(json& out, const ChannelMeeting& row)
{
    out = json::object();
    out["id"] = row.id;
    out["channel_id"] = row.channelID;
    out["title"] = row.title;
    out["starts_at"] = row.startsAt;
    put(out, "meeting_type_id", row.meetingTypeID);
    out["attendees"] = row.attendees;
    out["external_emails"] = row.externalEmails;
    put(out, "note", row.note);
    out["duration_minutes"] = row.durationMinutes;
    put(out, "google_event_id", row.googleEventID);
    put(out, "google_meet_url", row.googleMeetURL);
    out["sync_status"] = row.syncStatus;
    put(out, "recording_id", row.recordingID);
    put(out, "created_by", row.createdBy);
    put(out, "created_at", row.createdAt);
}

void from_json(const json& in, ChannelMeeting& row)
{
    row.id = text(in, "id");
    row.channelID = text(in, "channel_id");
    row.title = text(in, "title");
    row.startsAt = text(in, "starts_at");
    row.meetingTypeID = maybe<std::string>(in, "meeting_type_id");
    row.attendees = textList(in, "attendees");
    row.externalEmails = textList(in, "external_emails");
    row.note = maybe<std::string>(in, "note");
    row.durationMinutes = valueOr<std::int64_t>(in, "duration_minutes", 30);
    row.googleEventID = maybe<std::string>(in, "google_event_id");
    row.googleMeetURL = maybe<std::string>(in, "google_meet_url");
    row.syncStatus = valueOr<std::string>(in, "sync_status", "local");
    row.recordingID = maybe<std::string>(in, "recording_id");
    row.createdBy = maybe<std::string>(in, "created_by");
    row.createdAt = maybe<std::string>(in, "created_at");
}

void to_json(json& out, const ChannelLens& row)
{
    out = json::object();
    out["id"] = row.id;
    out["channel_id"] = row.channelID;
    out["name"] = row.name;
    put(out, "instructions", row.instructions);
    put(out, "playbook", row.playbook);
    put(out, "created_at", row.createdAt);
}

void from_json(const json& in, ChannelLens& row)
{
    row.id = text(in, "id");
    row.channelID = text(in, "channel_id");
    row.name = text(in, "name");
    row.instructions = maybe<std::string>(in, "instructions");
    row.playbook = maybe<std::string>(in, "playbook");
    row.createdAt = maybe<std::string>(in, "created_at");
}

void to_json(json& out, const LensPatch& patch)
{
    out = json::object();
    put(out, "name", patch.name);
    put(out, "instructions", patch.instructions);
    put(out, "playbook", patch.playbook);
}

} // namespace ChannelsKit
