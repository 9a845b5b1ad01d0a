#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/RecordingSegment.h"

namespace ChannelsKit {

// One line of a woven call transcript.
struct WovenLine {
    // The speaker's member id; none for a guest, a voice heard only on far tracks.
    std::optional<std::string> speakerID;
    std::string speakerLabel;
    // Aligned start of the line's first segment, in ms on the anchor recording's clock.
    double startMs = 0;
    std::string text;
    // The line holds a segment that more than one member's microphone captured.
    bool echoSuspect = false;
    // The line holds a segment whose timing is approximate.
    bool approx = false;

    bool operator==(const WovenLine&) const = default;
};

// How a transcript came about.
struct WeaveMode {
    enum class Kind { inPerson, multi, solo };
    Kind kind = Kind::multi;
    // For `inPerson`: the member id of the room's recording the room's voices come from.
    std::string recordedBy;

    bool operator==(const WeaveMode& other) const
    {
        return kind == other.kind && (kind != Kind::inPerson || recordedBy == other.recordedBy);
    }
};

struct WovenTranscript {
    std::vector<WovenLine> lines;
    WeaveMode mode;
    // The distinct speaker labels of `lines` in order of first appearance.
    std::vector<std::string> speakers;
    // Fingerprint of the input contributions (order and display names ignored), lower-case hex.
    std::string inputsHash;

    bool operator==(const WovenTranscript&) const = default;
};

namespace CallWeave {

// Weaves the members' recordings of one call into one transcript: aligns their clocks by the
// words two machines heard together, keeps one copy of each utterance, names the speakers
// (`memberNames` first, then the contributions' display names, then the id's first eight
// characters), labels the voices heard only on far tracks as guests and joins a speaker's
// consecutive segments into lines. `participants` only shapes the guest label. Pure, never
// fails, any thread; rows from the backend are outside input: any times are accepted, and
// segment counts, times and lengths are bounded (CallWeavePrivate.h) before the weave reads them,
// so it runs in about n log n of the segments whatever the rows hold. A two-hour call is fine off
// the UI thread but not on it.
WovenTranscript weave(const std::vector<WeaveContribution>& contributions, const std::vector<std::string>& participants,
    const std::map<std::string, std::string>& memberNames);

} // namespace CallWeave

} // namespace ChannelsKit
