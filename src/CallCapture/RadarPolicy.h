#pragma once

#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "CallCapture/KnownCallApps.h"
#include "Support/Date.h"

namespace CallCapture {

// What the user allows the call radar to do right now.
struct RadarPrefs {
    // Prompts are allowed.
    bool enabled = true;
    // Table bundle ids the user muted.
    std::set<std::string> mutedBundleIDs;
    // A call recording runs: no prompt may appear, and the call's one prompt counts as taken.
    bool isRecording = false;
    // A dictation take is listening: no prompt may appear now, but the call keeps its prompt for
    // a later tick (a take lasts seconds; the call goes on).
    bool isDictating = false;

    bool operator==(const RadarPrefs&) const = default;
};

// Tracks the call in progress from audio-process snapshots and decides, once per call, whether
// to prompt. A plain value; not synchronised.
class RadarPolicy {
public:
    struct ShowPrompt {
        KnownCallApp app;
        bool operator==(const ShowPrompt&) const = default;
    };
    struct None {
        bool operator==(const None&) const = default;
    };
    using Decision = std::variant<None, ShowPrompt>;

    // `endDebounce`: seconds without input after which the call counts as ended.
    explicit RadarPolicy(double endDebounce);

    Decision tick(const std::vector<AudioProcessInfo>& snapshot, Support::Date now, const RadarPrefs& prefs);

    const std::optional<KnownCallApp>& currentCallApp() const { return currentCallApp_; }
    double endDebounce() const { return endDebounce_; }

private:
    std::optional<KnownCallApp> currentCallApp_;
    double endDebounce_;
    std::optional<Support::Date> lastActive_;
    bool prompted_ = false;
};

} // namespace CallCapture
