#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChannelsKit/CallWeave.h"
#include "ChannelsKit/MeetingRows.h"
#include "ChannelsKit/SessionRows.h"
#include "Support/Date.h"

// The calls tab's pure rules: how a side joins the weave, the key an analysis is made under, the
// rank and privacy of a session's visibility and the labels of a card. Pure; any thread.
namespace ChannelsKit::ChannelCallRules {

// A call's analysis as a card sees it: made (perhaps with a time), running, or not there.
struct AnalysisStatus {
    enum class Kind { analyzed, analyzing, none };
    Kind kind = Kind::none;
    std::optional<Support::Date> analyzedAt;

    bool operator==(const AnalysisStatus&) const = default;
};

// Who may read a session's analysis, and its stored text.
enum class AnalysisVisibility { inherit, participants, ownerAdmins, custom };
std::string_view toString(AnalysisVisibility visibility);
// Exact, case-sensitive; anything else is no value.
std::optional<AnalysisVisibility> analysisVisibilityFromString(std::string_view text);
// The line a member who may not change it reads; "the person" stands in for an unknown subject.
std::string visibilityCaption(AnalysisVisibility visibility, const std::optional<std::string>& subjectName);

// The UTC calendar day ("yyyy-MM-dd") of an internet date-time; the text itself when it is none.
std::string sessionDayKey(std::string_view startedAt);
// "Merge 'A' into 'B'? Their sides become one call."
std::string mergeConfirmationText(std::string_view sourceTitle, std::string_view targetTitle);

// "participants" 2, "participants_admins" 1, anything else 0.
int visibilityRank(std::string_view visibility);
// Anything but exactly "channel" keeps a session to some of the channel.
bool isPrivateVisibility(std::string_view visibility);

// 64-bit FNV-1a of the UTF-8 bytes, lower-case hexadecimal without leading zeros.
std::string fnv1aHex(std::string_view text);
// The type's own playbook when it is not blank, else the built-in template its name matches.
std::optional<std::string> effectivePlaybook(const std::optional<MeetingType>& meetingType);
// What an analysis is made from: the weave's inputs, the type's lens, playbook and visibility.
std::string analysisKey(std::string_view inputsHash, const std::optional<MeetingType>& meetingType);
// A forced re-run's key: never the stored one, and new again after every stored re-run.
std::string reanalysisKey(std::string_view inputsHash, const std::optional<MeetingType>& meetingType,
    const std::optional<SessionAnalysis>& current);

// A side as the weave takes it: its own segments, or one approximate segment over its whole
// length made from its transcript, or nothing.
WeaveContribution weaveContribution(const ChannelRecording& side, std::string displayName);

// The analysis row's time: internet date-time with or without fractions.
std::optional<Support::Date> analysisDate(const std::optional<std::string>& text);
// The status of a session from its row and whether a run is going on for it.
AnalysisStatus analysisStatus(const std::optional<SessionAnalysis>& row, bool running);

// "Analyzed · 3:05 PM" (today), "Analyzed · Mar 4 · 3:05 PM" (any other day), "Analyzed",
// "Analyzing…", "Not analyzed".
std::string analysisStatusLabel(const AnalysisStatus& status, const Support::Calendar& calendar, Support::Date now);
// "3:05 PM" in the calendar's zone for a time on the local day of `now`; "Mar 4 · 3:05 PM" for
// one on any other day, so that an analysis of weeks ago never reads as one of today.
std::string analysisTimeLabel(Support::Date date, const Support::Calendar& calendar, Support::Date now);
// "Mar 4 · 3:05 PM"; empty for a text that is no internet date-time.
std::string sessionStartLabel(std::string_view iso8601, const Support::Calendar& calendar);
// "In-person call — recorded by NAME."
std::string inPersonCaption(std::string_view name);

} // namespace ChannelsKit::ChannelCallRules
