#include "CorvelleApp/Dictation/DictationPort.h"

#include "CorvelleApp/Dictation/DictationRoad.h"
#include "DictationCoordinator/DictationCoordinator.h"
#include "Platform/X11FrontmostApplicationSource.h"

namespace CorvelleApp {

void DictationPort::armTalkKey() const
{
    if (const auto road = area()) {
        road->armTalkKey();
    }
}

void DictationPort::disarmTalkKey() const
{
    if (const auto road = area()) {
        road->disarmTalkKey();
    }
}

std::string DictationPort::talkKeyName(const std::string& otherwise) const
{
    const auto road = area();
    return road ? road->talkKeyName() : otherwise;
}

bool DictationPort::applyTalkKey(DictationCore::HoldKey key) const
{
    const auto road = area();
    if (!road) {
        return false;
    }
    road->applyTalkKey(key);
    return true;
}

bool DictationPort::isCaptureBusy() const
{
    const auto road = area();
    return road && road->isCaptureBusy();
}

std::optional<std::string> DictationPort::frontIdentifier() const
{
    const auto road = area();
    const auto source = road ? road->frontmostSource() : nullptr;
    const auto front = source ? source->frontmost() : std::nullopt;
    return front ? front->identifier : std::nullopt;
}

std::optional<std::string> DictationPort::lastDictation() const
{
    const auto road = area();
    const auto coordinator = road ? road->coordinator() : nullptr;
    return coordinator ? coordinator->lastDictation() : std::nullopt;
}

void DictationPort::startDemo(std::function<void(const std::string&)> sink) const
{
    if (const auto road = area()) {
        road->startDemo(std::move(sink));
    }
}

void DictationPort::endDemo() const
{
    if (const auto road = area()) {
        road->endDemo();
    }
}

void DictationPort::routeTalkKey(std::function<void()> down, std::function<void()> up) const
{
    if (const auto road = area()) {
        road->routeTalkKey(std::move(down), std::move(up));
    }
}

} // namespace CorvelleApp
