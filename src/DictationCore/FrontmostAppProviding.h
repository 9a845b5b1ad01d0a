#pragma once

#include <optional>
#include <string>

namespace DictationCore {

// Names the application in front of the user by its bundle ID, which on Linux is its desktop-entry
// id where known, else its WM_CLASS class (`FrontmostApplication::identifier`). Called on the UI
// thread. Held by std::shared_ptr.
class FrontmostAppProviding {
public:
    virtual ~FrontmostAppProviding() = default;

    // The frontmost application's identifier, or nothing when that is this application itself or
    // when no identifier can be read.
    virtual std::optional<std::string> frontmostBundleID() = 0;
    // The identifier to resolve the dictation mode with: the frontmost application, or the last
    // other application the user was in while this one is in front.
    virtual std::optional<std::string> bundleIDForModeResolution() = 0;
};

} // namespace DictationCore
