#include "CorvelleApp/Calls/CallsPort.h"

#include <fmt/format.h>

#include "CorvelleApp/Calls/CallsArea.h"
#include "CorvelleUI/Calls/LiveCallRules.h"

namespace CorvelleApp {

void CallsPort::startRadar() const
{
    if (const auto calls = area()) {
        calls->startRadar();
    }
}

void CallsPort::stopRadar() const
{
    if (const auto calls = area()) {
        calls->stopRadar();
    }
}

bool CallsPort::isRecording() const
{
    const auto calls = area();
    return calls && calls->road()->isRecording();
}

void CallsPort::toggleRecordingFromMenu() const
{
    if (const auto calls = area()) {
        calls->road()->toggleRecordingFromMenu();
    }
}

std::optional<std::string> CallsPort::currentCallAppName() const
{
    const auto calls = area();
    return calls ? calls->road()->currentCallAppName() : std::nullopt;
}

void CallsPort::openCallSurface(CallRoad::SurfaceRequest request) const
{
    if (const auto calls = area()) {
        calls->road()->openCallSurface(request);
    }
}

std::shared_ptr<CorvelleUI::CallsViewModel> CallsPort::callsPage() const
{
    const auto calls = area();
    return calls ? calls->road()->calls() : nullptr;
}

std::optional<std::string> CallsPort::liveCallLabel() const
{
    const auto calls = area();
    const auto road = calls ? calls->road() : nullptr;
    if (!road || !road->isRecording()) {
        return std::nullopt;
    }
    const int seconds = road->callSeconds();
    return fmt::format("{} · {}:{:02}", road->currentCallAppName().value_or("Call"), seconds / 60, seconds % 60);
}

std::optional<std::string> CallsPort::liveCallContext() const
{
    const auto calls = area();
    const auto road = calls ? calls->road() : nullptr;
    if (!road || !road->liveSession()) {
        return std::nullopt;
    }
    return CorvelleUI::LiveCallRules::liveCallContext(road->liveSession()->transcript()->formattedText());
}

} // namespace CorvelleApp
