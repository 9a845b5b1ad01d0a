#include "CorvelleUI/Panels/RecordConfirmCopy.h"

namespace CorvelleUI {

std::string toString(RecordConfirmKind kind)
{
    return kind == RecordConfirmKind::start ? "start" : "stop";
}

namespace RecordConfirmCopy {

std::string startTitle(const std::optional<std::string>& appName)
{
    if (!appName) {
        return "Record system audio?";
    }
    return "Record " + *appName + " call?";
}

std::string startBody(const std::string& ghostName)
{
    return ghostName + " will capture both sides of the audio.";
}

std::string stopBody(const std::string& ghostName)
{
    return ghostName + " will wrap up and write your recap.";
}

Texts texts(RecordConfirmKind kind, const std::optional<std::string>& appName, const std::string& ghostName)
{
    if (kind == RecordConfirmKind::start) {
        return { startCaption, startTitle(appName), startBody(ghostName), "Start", "Start recording", "Not now",
            "Not now" };
    }
    return { stopCaption, stopTitle, stopBody(ghostName), stopPrimary, "Stop recording", stopSecondary,
        "Keep recording" };
}

} // namespace RecordConfirmCopy

} // namespace CorvelleUI
