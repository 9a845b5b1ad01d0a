#include "CallCapture/RadarPolicy.h"

namespace CallCapture {

RadarPolicy::RadarPolicy(double endDebounce)
    : endDebounce_(endDebounce)
{
}

RadarPolicy::Decision RadarPolicy::tick(
    const std::vector<AudioProcessInfo>& snapshot, Support::Date now, const RadarPrefs& prefs)
{
    if (currentCallApp_) {
        bool active = false;
        for (const auto& process : snapshot) {
            if (process.micActive && KnownCallApps::match(process) == currentCallApp_) {
                active = true;
                break;
            }
        }
        if (active) {
            lastActive_ = now;
        } else if (!lastActive_ || now.secondsSince(*lastActive_) >= endDebounce_) {
            currentCallApp_.reset();
            lastActive_.reset();
            prompted_ = false;
        }
    }

    if (!currentCallApp_) {
        std::optional<KnownCallApp> candidate;
        for (const auto& process : snapshot) {
            if (!process.micActive) {
                continue;
            }
            auto app = KnownCallApps::match(process);
            if (!app) {
                continue;
            }
            if (!candidate
                || (candidate->kind == KnownCallApp::Kind::browser && app->kind == KnownCallApp::Kind::dedicated)) {
                candidate = std::move(app);
            }
        }
        if (!candidate) {
            return None {};
        }
        currentCallApp_ = std::move(candidate);
        lastActive_ = now;
        prompted_ = false;
    }

    if (prompted_) {
        return None {};
    }
    if (!prefs.enabled || prefs.mutedBundleIDs.contains(currentCallApp_->bundleID)) {
        return None {};
    }
    if (prefs.isRecording) {
        prompted_ = true;
        return None {};
    }
    // A dictation take ends within seconds; the prompt waits for it instead of being used up.
    if (prefs.isDictating) {
        return None {};
    }
    prompted_ = true;
    return ShowPrompt { *currentCallApp_ };
}

} // namespace CallCapture
