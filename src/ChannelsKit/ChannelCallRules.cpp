#include "ChannelsKit/ChannelCallRules.h"

#include <array>
#include <charconv>

#include "ChannelsKit/ChannelLensResolver.h"
#include "Support/Text.h"

namespace ChannelsKit::ChannelCallRules {

namespace {

constexpr std::array<std::string_view, 12> callRulesMonths {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"
};

std::string callRulesClock(const Support::CalendarFields& fields)
{
    const unsigned hour12 = fields.hour % 12 == 0 ? 12 : fields.hour % 12;
    std::string text = std::to_string(hour12) + ":";
    if (fields.minute < 10) {
        text += "0";
    }
    text += std::to_string(fields.minute);
    text += fields.hour < 12 ? " AM" : " PM";
    return text;
}

// "Mar 4 · 3:05 PM".
std::string callRulesDayAndClock(const Support::CalendarFields& fields)
{
    return std::string(callRulesMonths.at(fields.month - 1)) + " " + std::to_string(fields.day) + " \u00b7 "
        + callRulesClock(fields);
}

} // namespace

std::string_view toString(AnalysisVisibility visibility)
{
    switch (visibility) {
    case AnalysisVisibility::inherit:
        return "inherit";
    case AnalysisVisibility::participants:
        return "participants";
    case AnalysisVisibility::ownerAdmins:
        return "owner_admins";
    case AnalysisVisibility::custom:
        break;
    }
    return "custom";
}

std::optional<AnalysisVisibility> analysisVisibilityFromString(std::string_view text)
{
    for (const auto visibility : { AnalysisVisibility::inherit, AnalysisVisibility::participants,
             AnalysisVisibility::ownerAdmins, AnalysisVisibility::custom }) {
        if (toString(visibility) == text) {
            return visibility;
        }
    }
    return std::nullopt;
}

std::string visibilityCaption(AnalysisVisibility visibility, const std::optional<std::string>& subjectName)
{
    switch (visibility) {
    case AnalysisVisibility::inherit:
        return "Everyone who can see the call can see this analysis.";
    case AnalysisVisibility::participants:
        return "Only the call participants can see this analysis.";
    case AnalysisVisibility::ownerAdmins:
        return "Only " + subjectName.value_or("the person") + " and channel admins can see this analysis.";
    case AnalysisVisibility::custom:
        break;
    }
    return "Only specific people can see this analysis.";
}

std::string sessionDayKey(std::string_view startedAt)
{
    const auto date = Support::Date::parseIso8601(startedAt);
    if (!date) {
        return std::string(startedAt);
    }
    return date->iso8601().substr(0, 10);
}

std::string mergeConfirmationText(std::string_view sourceTitle, std::string_view targetTitle)
{
    return "Merge '" + std::string(sourceTitle) + "' into '" + std::string(targetTitle)
        + "'? Their sides become one call.";
}

int visibilityRank(std::string_view visibility)
{
    if (visibility == "participants") {
        return 2;
    }
    if (visibility == "participants_admins") {
        return 1;
    }
    return 0;
}

bool isPrivateVisibility(std::string_view visibility) { return visibility != "channel"; }

std::string fnv1aHex(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    std::array<char, 16> digits {};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), hash, 16).ptr;
    return std::string(digits.data(), end);
}

std::optional<std::string> effectivePlaybook(const std::optional<MeetingType>& meetingType)
{
    return ChannelLensResolver::typePlaybook(meetingType);
}

std::string analysisKey(std::string_view inputsHash, const std::optional<MeetingType>& meetingType)
{
    std::string joined(inputsHash);
    joined += '\x01';
    if (meetingType && meetingType->lensInstructions) {
        joined += *meetingType->lensInstructions;
    }
    joined += '\x01';
    joined += effectivePlaybook(meetingType).value_or("");
    joined += '\x01';
    if (meetingType) {
        joined += meetingType->analysisVisibility;
    }
    return fnv1aHex(joined);
}

std::string reanalysisKey(std::string_view inputsHash, const std::optional<MeetingType>& meetingType,
    const std::optional<SessionAnalysis>& current)
{
    std::string marker = "0";
    if (current && current->updatedAt) {
        marker = *current->updatedAt;
    } else if (current && current->enrichHash) {
        marker = *current->enrichHash;
    }
    return analysisKey(inputsHash, meetingType) + ":r:" + fnv1aHex(marker);
}

WeaveContribution weaveContribution(const ChannelRecording& side, std::string displayName)
{
    WeaveContribution contribution;
    contribution.recordingID = side.id;
    contribution.memberID = side.sharedBy;
    contribution.displayName = std::move(displayName);
    contribution.clockOffsetMs = side.clockOffsetMs;
    contribution.timingApprox = side.timingApprox;
    if (side.segments && !side.segments->empty()) {
        contribution.segments = *side.segments;
        return contribution;
    }
    const auto text = side.transcript ? Support::Text::trimmed(*side.transcript) : std::string();
    if (!text.empty()) {
        RecordingSegment segment;
        segment.t0 = 0;
        segment.t1 = side.durationSeconds > 0 ? side.durationSeconds * 1000 : 1000;
        segment.track = RecordingSegment::Track::self_;
        segment.text = text;
        contribution.segments.push_back(std::move(segment));
        contribution.timingApprox = true;
    }
    return contribution;
}

std::optional<Support::Date> analysisDate(const std::optional<std::string>& text)
{
    return text ? Support::Date::parseIso8601(*text) : std::nullopt;
}

AnalysisStatus analysisStatus(const std::optional<SessionAnalysis>& row, bool running)
{
    if (row && (row->summary || row->note || row->performance)) {
        return { AnalysisStatus::Kind::analyzed, analysisDate(row->enrichedAt) };
    }
    return { running ? AnalysisStatus::Kind::analyzing : AnalysisStatus::Kind::none, std::nullopt };
}

std::string analysisStatusLabel(const AnalysisStatus& status, const Support::Calendar& calendar, Support::Date now)
{
    switch (status.kind) {
    case AnalysisStatus::Kind::analyzed:
        return status.analyzedAt ? "Analyzed \u00b7 " + analysisTimeLabel(*status.analyzedAt, calendar, now)
                                 : "Analyzed";
    case AnalysisStatus::Kind::analyzing:
        return "Analyzing\u2026";
    case AnalysisStatus::Kind::none:
        break;
    }
    return "Not analyzed";
}

std::string analysisTimeLabel(Support::Date date, const Support::Calendar& calendar, Support::Date now)
{
    const auto fields = calendar.fields(date);
    if (calendar.dayKey(date) == calendar.dayKey(now)) {
        return callRulesClock(fields);
    }
    return callRulesDayAndClock(fields);
}

std::string sessionStartLabel(std::string_view iso8601, const Support::Calendar& calendar)
{
    const auto date = Support::Date::parseIso8601(iso8601);
    if (!date) {
        return {};
    }
    const auto fields = calendar.fields(*date);
    return callRulesDayAndClock(fields);
}

std::string inPersonCaption(std::string_view name)
{
    return "In-person call \u2014 recorded by " + std::string(name) + ".";
}

} // namespace ChannelsKit::ChannelCallRules
