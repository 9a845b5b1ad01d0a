#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CorvelleApp/AreaPort.h"
#include "CorvelleApp/Calls/CallRoad.h"

namespace CorvelleUI {
class CallsViewModel;
}

namespace CorvelleApp {

class CallsArea;

// What the other areas use of the calls: the radar for the signed-in surfaces, the recording
// for the ghost menu, the call surface and the live call for the assistant. Before the calls
// exist there is no call.
class CallsPort final : public AreaPort<CallsArea> {
public:
    void startRadar() const;
    void stopRadar() const;
    bool isRecording() const;
    void toggleRecordingFromMenu() const;
    std::optional<std::string> currentCallAppName() const;
    void openCallSurface(CallRoad::SurfaceRequest request) const;
    // The calls page's model; null before the calls exist.
    std::shared_ptr<CorvelleUI::CallsViewModel> callsPage() const;
    // The running call's application and length ("Zoom · 3:07"); none without a call.
    std::optional<std::string> liveCallLabel() const;
    // The running live call's transcript, its last 8,000 characters; none without a live call.
    std::optional<std::string> liveCallContext() const;
};

} // namespace CorvelleApp
