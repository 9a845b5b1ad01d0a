#include "CaptureKit/AudioInputDevices.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace CaptureKit::AudioInputDevices {

namespace {

// Case-insensitive comparison under the user's locale: ICU collation at secondary strength
// (letters and accents count, case does not).
class NameOrder {
public:
    NameOrder()
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale locale = icu::Locale::getDefault();
        // Without a language setting ICU reports en_US_POSIX, whose collation orders all
        // capitals before all small letters; the root collation keeps case out of the order.
        if (std::string_view(locale.getVariant()) == "POSIX") {
            locale = icu::Locale::getRoot();
        }
        collator_.reset(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status)) {
            collator_.reset();
            return;
        }
        collator_->setStrength(icu::Collator::SECONDARY);
    }

    // -1, 0 or 1.
    int compare(const std::string& a, const std::string& b) const
    {
        if (!collator_) {
            return a < b ? -1 : (b < a ? 1 : 0);
        }
        UErrorCode status = U_ZERO_ERROR;
        const auto result = collator_->compareUTF8(a, b, status);
        if (U_FAILURE(status)) {
            return a < b ? -1 : (b < a ? 1 : 0);
        }
        return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
    }

private:
    std::unique_ptr<icu::Collator> collator_;
};

} // namespace

std::vector<AppCore::AudioInputDevice> inputDevices(const std::vector<RawDevice>& raw)
{
    std::vector<AppCore::AudioInputDevice> devices;
    for (const auto& device : raw) {
        if (device.inputChannels > 0 && !device.uid.empty()) {
            devices.emplace_back(device.uid, device.name);
        }
    }
    const NameOrder order;
    std::stable_sort(devices.begin(), devices.end(), [&](const auto& a, const auto& b) {
        const int byName = order.compare(a.name, b.name);
        return byName != 0 ? byName < 0 : a.uid < b.uid;
    });
    return devices;
}

std::vector<AppCore::AudioInputDevice> inputs(AudioDeviceSystem& system)
{
    return inputDevices(system.rawDevices());
}

bool hasAnyInput(const std::vector<RawDevice>& raw)
{
    return !inputDevices(raw).empty();
}

std::optional<std::string> defaultInputName(AudioDeviceSystem& system)
{
    return system.defaultInputName();
}

AudioInputSnapshot liveSnapshot(AudioDeviceSystem& system)
{
    return { inputs(system), defaultInputName(system) };
}

Support::Subscription observeChanges(AudioDeviceSystem& system, std::function<void()> handler)
{
    return system.observeChanges(std::move(handler));
}

} // namespace CaptureKit::AudioInputDevices
