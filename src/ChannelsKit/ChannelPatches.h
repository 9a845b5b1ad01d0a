#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ChannelsKit/ChannelRows.h"
#include "Support/Json.h"

namespace ChannelsKit {

// One column of a partial update that can also be cleared: `set` writes the value,
// `unchanged` leaves the key out, `clear` writes null. The only way a patch writes a null.
template <class T> struct ColumnEdit {
    enum class Kind { set, unchanged, clear };

    Kind kind = Kind::unchanged;
    std::optional<T> value;

    static ColumnEdit set(T value) { return { Kind::set, std::move(value) }; }
    static ColumnEdit unchanged() { return {}; }
    static ColumnEdit clear() { return { Kind::clear, std::nullopt }; }
    bool operator==(const ColumnEdit&) const = default;
};

template <class T> void putEdit(Support::Json::json& out, const char* key, const ColumnEdit<T>& edit)
{
    if (edit.kind == ColumnEdit<T>::Kind::set)
        out[key] = *edit.value;
    else if (edit.kind == ColumnEdit<T>::Kind::clear)
        out[key] = nullptr;
}

// The update of a task: only what is present is written.
struct TaskPatch {
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<ChannelTaskStatus> status;
    ColumnEdit<std::int64_t> weekday;
    std::optional<std::string> assigneeID;
    std::optional<std::int64_t> position;
    std::optional<std::string> originRecordingID;
    std::optional<std::string> visibilityRecordingID;
    ColumnEdit<std::string> dueDate;

    bool operator==(const TaskPatch&) const = default;
};

struct ChannelPatch {
    std::optional<std::string> name;
    std::optional<std::string> defaultVisibility;
    std::optional<std::string> dashboardPolicy;

    bool operator==(const ChannelPatch&) const = default;
};

// The update of a meeting type. The emoji, the inline lens instructions and the lens can be
// cleared: an emptied field of an existing type is written as null, not left as it was.
struct MeetingTypePatch {
    std::optional<std::string> name;
    ColumnEdit<std::string> emoji;
    std::optional<std::string> color;
    ColumnEdit<std::string> lensInstructions;
    std::optional<std::string> defaultVisibility;
    std::optional<std::string> cadenceHint;
    std::optional<bool> autoShare;
    std::optional<std::int64_t> position;
    std::optional<std::string> playbook;
    std::optional<std::string> analysisVisibility;
    std::optional<std::vector<std::string>> analysisViewers;
    std::optional<bool> autoAnalyze;
    ColumnEdit<std::string> lensRef;

    bool operator==(const MeetingTypePatch&) const = default;
};

struct MeetingPatch {
    std::optional<std::string> title;
    std::optional<std::string> startsAt;
    std::optional<std::string> meetingTypeID;
    std::optional<std::vector<std::string>> attendees;
    std::optional<std::vector<std::string>> externalEmails;
    ColumnEdit<std::string> note;
    std::optional<std::int64_t> durationMinutes;
    std::optional<std::string> googleEventID;
    std::optional<std::string> googleMeetURL;
    std::optional<std::string> syncStatus;
    std::optional<std::string> recordingID;

    bool operator==(const MeetingPatch&) const = default;
};

// An all-absent patch encodes as {}.
void to_json(Support::Json::json& out, const TaskPatch& patch);
void to_json(Support::Json::json& out, const ChannelPatch& patch);
void to_json(Support::Json::json& out, const MeetingTypePatch& patch);
void to_json(Support::Json::json& out, const MeetingPatch& patch);

} // namespace ChannelsKit
