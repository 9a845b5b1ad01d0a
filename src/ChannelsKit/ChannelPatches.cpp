#include "ChannelsKit/ChannelPatches.h"

#include "ChannelsKit/RowCoding.h"

namespace ChannelsKit {

using namespace RowCoding;

void to_json(json& out, const TaskPatch& patch)
{
    out = json::object();
    put(out, "title", patch.title);
    put(out, "description", patch.description);
    if (patch.status)
        out["status"] = std::string(toString(*patch.status));
    putEdit(out, "weekday", patch.weekday);
    put(out, "assignee_id", patch.assigneeID);
    put(out, "position", patch.position);
    put(out, "origin_recording_id", patch.originRecordingID);
    put(out, "visibility_recording_id", patch.visibilityRecordingID);
    putEdit(out, "due_date", patch.dueDate);
}

void to_json(json& out, const ChannelPatch& patch)
{
    out = json::object();
    put(out, "name", patch.name);
    put(out, "default_visibility", patch.defaultVisibility);
    put(out, "dashboard_policy", patch.dashboardPolicy);
}

void to_json(json& out, const MeetingTypePatch& patch)
{
    out = json::object();
    put(out, "name", patch.name);
    putEdit(out, "emoji", patch.emoji);
    put(out, "color", patch.color);
    putEdit(out, "lens_instructions", patch.lensInstructions);
    put(out, "default_visibility", patch.defaultVisibility);
    put(out, "cadence_hint", patch.cadenceHint);
    put(out, "auto_share", patch.autoShare);
    put(out, "position", patch.position);
    put(out, "playbook", patch.playbook);
    put(out, "analysis_visibility", patch.analysisVisibility);
    put(out, "analysis_viewers", patch.analysisViewers);
    put(out, "auto_analyze", patch.autoAnalyze);
    putEdit(out, "lens_ref", patch.lensRef);
}

void to_json(json& out, const MeetingPatch& patch)
{
    out = json::object();
    put(out, "title", patch.title);
    put(out, "starts_at", patch.startsAt);
    put(out, "meeting_type_id", patch.meetingTypeID);
    put(out, "attendees", patch.attendees);
    put(out, "external_emails", patch.externalEmails);
    putEdit(out, "note", patch.note);
    put(out, "duration_minutes", patch.durationMinutes);
    put(out, "google_event_id", patch.googleEventID);
    put(out, "google_meet_url", patch.googleMeetURL);
    put(out, "sync_status", patch.syncStatus);
    put(out, "recording_id", patch.recordingID);
}

} // namespace ChannelsKit
