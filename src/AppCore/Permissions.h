#pragma once

#include <string_view>

namespace AppCore {

// The desktop's answer on what this application may use. On Linux the microphone and the
// system audio are available when the sound server answers, and accessibility when the
// accessibility bus is reachable and enabled (asking enables it).
class Permissions {
public:
    enum class Kind { microphone, screen, accessibility };
    enum class State { granted, notDetermined, denied };

    virtual ~Permissions() = default;

    // Called on the UI thread; never blocks: the last state measured, refreshed in the
    // background (a kind not measured yet is `notDetermined` when the desktop has something to
    // ask for it).
    virtual State state(Kind kind) = 0;
    // Asks the desktop for the kind and measures it again. Blocks (D-Bus, the sound server):
    // call it off the UI thread. Returns whether the kind is granted afterwards.
    virtual bool request(Kind kind) = 0;
};

std::string_view toString(Permissions::Kind kind);

} // namespace AppCore
