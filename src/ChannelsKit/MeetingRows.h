#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/Json.h"

namespace ChannelsKit {

// A row of "channel_meeting_types". Missing values read as: colour "royal", default visibility
// "channel", cadence "none", auto share false, position 0, analysis visibility "inherit", no
// analysis viewers, and auto analyse *true*.
struct MeetingType {
    std::string id;
    std::string channelID;
    std::string name;
    std::optional<std::string> emoji;
    std::string color = "royal";
    std::optional<std::string> lensInstructions;
    std::string defaultVisibility = "channel";
    std::string cadenceHint = "none";
    bool autoShare = false;
    std::int64_t position = 0;
    std::optional<std::string> playbook;
    std::string analysisVisibility = "inherit";
    std::vector<std::string> analysisViewers;
    bool autoAnalyze = true;
    std::optional<std::string> lensRef;
    std::optional<std::string> createdAt;
    std::optional<std::string> deletedAt;

    bool operator==(const MeetingType&) const = default;
};

// A row of "channel_meetings". `startsAt` stays the server's text. Missing values read as: no
// attendees or external addresses, 30 minutes, sync status "local".
struct ChannelMeeting {
    std::string id;
    std::string channelID;
    std::string title;
    std::string startsAt;
    std::optional<std::string> meetingTypeID;
    std::vector<std::string> attendees;
    std::vector<std::string> externalEmails;
    std::optional<std::string> note;
    std::int64_t durationMinutes = 30;
    std::optional<std::string> googleEventID;
    std::optional<std::string> googleMeetURL;
    std::string syncStatus = "local";
    std::optional<std::string> recordingID;
    std::optional<std::string> createdBy;
    std::optional<std::string> createdAt;

    bool operator==(const ChannelMeeting&) const = default;
};

// A row of "channel_lenses": a channel's own angle for summarising and judging its calls.
struct ChannelLens {
    std::string id;
    std::string channelID;
    std::string name;
    std::optional<std::string> instructions;
    std::optional<std::string> playbook;
    std::optional<std::string> createdAt;

    bool operator==(const ChannelLens&) const = default;
};

// The update body of a lens: only the fields that are set are written, so an absent one keeps
// its column; it never writes null.
struct LensPatch {
    std::optional<std::string> name;
    std::optional<std::string> instructions;
    std::optional<std::string> playbook;

    bool operator==(const LensPatch&) const = default;
};

void to_json(Support::Json::json& out, const MeetingType& row);
void from_json(const Support::Json::json& in, MeetingType& row);
void to_json(Support::Json::json& out, const ChannelMeeting& row);
void from_json(const Support::Json::json& in, ChannelMeeting& row);
void to_json(Support::Json::json& out, const ChannelLens& row);
void from_json(const Support::Json::json& in, ChannelLens& row);
void to_json(Support::Json::json& out, const LensPatch& patch);

} // namespace ChannelsKit
