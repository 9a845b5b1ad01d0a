#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DictationCore/IncrementalTextTyping.h"
#include "Platform/AccessibilityTree.h"
#include "Platform/FrontmostApplicationSource.h"
#include "Platform/KeyEventSynthesizer.h"

namespace DictationCore {

// Types text by posting synthetic key events that carry it, piece by piece, into the element
// that had the focus when the session began, and only while that element still has it.
// Control characters other than line feed and tab are removed first; text with a line break is
// refused in a terminal (it would run as Return there), so the caller delivers it another way.
// One mutex serialises the three requirements; `typeText` holds it while posting every chunk,
// so the chunks of two calls never interleave.
class CGEventTyper final : public IncrementalTextTyping {
public:
    struct Services {
        std::shared_ptr<Platform::AccessibilityTree> accessibility;
        std::shared_ptr<Platform::KeyEventSynthesizer> keys;
        std::shared_ptr<Platform::FrontmostApplicationSource> frontmost;
    };

    // UTF-16 units per key event.
    static constexpr std::size_t chunkUnits = 16;

    explicit CGEventTyper(Services services);

    bool beginSession(const std::optional<std::string>& expectedBundleID) override;
    bool typeText(std::string_view text) override;
    void endSession() override;

    // The text's UTF-16 units cut into chunks of at most 16, never splitting a surrogate pair.
    static std::vector<std::u16string> chunks(std::string_view text);

private:
    Services services_;
    std::mutex lock_;
    std::shared_ptr<Platform::AccessibleElement> target_;
    bool targetIsTerminal_ = false;
};

} // namespace DictationCore
