#include "CaptureKit/FakeAudioDeviceSystem.h"

#include <algorithm>

namespace CaptureKit {

std::vector<AudioInputDevices::RawDevice> FakeAudioDeviceSystem::rawDevices()
{
    std::lock_guard lock(mutex_);
    ++rawDevicesCalls_;
    std::vector<AudioInputDevices::RawDevice> result;
    result.reserve(devices_.size());
    for (const auto& entry : devices_) {
        result.push_back(entry.raw);
    }
    return result;
}

std::optional<std::string> FakeAudioDeviceSystem::defaultInputName()
{
    std::lock_guard lock(mutex_);
    if (!defaultUID_) {
        return std::nullopt;
    }
    for (const auto& entry : devices_) {
        if (entry.raw.uid == *defaultUID_ && entry.raw.inputChannels > 0) {
            return entry.raw.name;
        }
    }
    return std::nullopt;
}

std::optional<DeviceID> FakeAudioDeviceSystem::deviceID(const std::string& uid)
{
    std::lock_guard lock(mutex_);
    if (uid.empty()) {
        return std::nullopt;
    }
    for (const auto& entry : devices_) {
        if (entry.raw.uid == uid && entry.raw.inputChannels > 0) {
            return entry.id;
        }
    }
    return std::nullopt;
}

std::optional<std::string> FakeAudioDeviceSystem::uid(DeviceID deviceID)
{
    std::lock_guard lock(mutex_);
    for (const auto& entry : devices_) {
        if (entry.id == deviceID) {
            return entry.raw.uid;
        }
    }
    return std::nullopt;
}

Support::Subscription FakeAudioDeviceSystem::observeChanges(std::function<void()> onChange)
{
    return watchers_.add(std::move(onChange)).subscription;
}

DeviceID FakeAudioDeviceSystem::addDevice(AudioInputDevices::RawDevice device)
{
    DeviceID id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextID_++;
        devices_.push_back({ std::move(device), id });
    }
    notifyChange();
    return id;
}

DeviceID FakeAudioDeviceSystem::addMicrophone(const std::string& uid, const std::string& name)
{
    return addDevice({ uid, name, 1 });
}

void FakeAudioDeviceSystem::removeDevice(const std::string& uid)
{
    {
        std::lock_guard lock(mutex_);
        std::erase_if(devices_, [&](const Entry& entry) { return entry.raw.uid == uid; });
        if (defaultUID_ == uid) {
            defaultUID_.reset();
        }
    }
    notifyChange();
}

void FakeAudioDeviceSystem::setDefaultInput(std::optional<std::string> uid)
{
    {
        std::lock_guard lock(mutex_);
        defaultUID_ = std::move(uid);
    }
    notifyChange();
}

void FakeAudioDeviceSystem::notifyChange()
{
    watchers_.invokeAll();
}

int FakeAudioDeviceSystem::rawDevicesCalls() const
{
    std::lock_guard lock(mutex_);
    return rawDevicesCalls_;
}

} // namespace CaptureKit
