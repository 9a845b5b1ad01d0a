#pragma once

#include <functional>
#include <optional>
#include <string>

#include "CorvelleApp/AreaPort.h"

namespace DictationCore {
enum class HoldKey;
}

namespace CorvelleApp {

class DictationRoad;

// What the other areas use of the dictation road: the talk key (armed by the signed-in
// surfaces, named by the hub and the tour, chosen in the settings, borrowed by the tour's
// demonstration), the microphone's use for the calls, the application in front for the hub and
// the last dictation for the ghost menu. Before the road exists the talk key is off and nothing
// is in front.
class DictationPort final : public AreaPort<DictationRoad> {
public:
    void armTalkKey() const;
    void disarmTalkKey() const;
    // The talk key's name; `otherwise` before the road exists.
    std::string talkKeyName(const std::string& otherwise) const;
    // Applies `key` as the talk key; false before the road exists.
    bool applyTalkKey(DictationCore::HoldKey key) const;
    // Whether the microphone is in use by a take.
    bool isCaptureBusy() const;
    // The identifier of the application in front.
    std::optional<std::string> frontIdentifier() const;
    std::optional<std::string> lastDictation() const;
    // The tour's demonstration: the road's words go to `sink`, and the talk key to the tour.
    void startDemo(std::function<void(const std::string&)> sink) const;
    void endDemo() const;
    void routeTalkKey(std::function<void()> down, std::function<void()> up) const;
};

} // namespace CorvelleApp
