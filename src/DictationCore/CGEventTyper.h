#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DictationCore/AccessibilityTree.h"
#include "DictationCore/FrontmostApplicationSource.h"
#include "DictationCore/IncrementalTextTyping.h"
#include "DictationCore/KeyEventSynthesizer.h"

namespace DictationCore {

// Types text as synthetic X11 key events (XTest, through `KeyEventSynthesizer`) that carry it,
// piece by piece, into the element that had the focus when the session began, and only while
// that element still has it, in the window that was active then, and belongs to that window's
// process (keys go to whichever window has the keyboard). Control characters other than line
// feed and tab are removed first; a field of one line gets a space for each line break; text
// with a line break is refused in a terminal (it would run as Return there), so the caller
// delivers it another way.
// One mutex serialises the three requirements; `typeText` holds it while posting every chunk,
// so the chunks of two calls never interleave.
class CGEventTyper final : public IncrementalTextTyping {
public:
    struct Services {
        std::shared_ptr<DictationCore::AccessibilityTree> accessibility;
        std::shared_ptr<DictationCore::KeyEventSynthesizer> keys;
        std::shared_ptr<DictationCore::FrontmostApplicationSource> frontmost;
    };

    // UTF-16 units per key event.
    static constexpr std::size_t chunkUnits = 16;

    explicit CGEventTyper(Services services);

    bool beginSession(const std::optional<std::string>& expectedBundleID) override;
    bool typeText(std::string_view text) override;
    void endSession() override;
    // False while the session's element is a terminal's.
    bool typesLineBreaks() override;

    // Whether the session's element still has the focus in the session's window (what every
    // `typeText` checks first): for a caller about to deliver text to it another way.
    bool targetStillFocused();

    // The text's UTF-16 units cut into chunks of at most 16, never splitting a surrogate pair.
    static std::vector<std::u16string> chunks(std::string_view text);

private:
    Services services_;
    std::mutex lock_;
    // Called locked.
    bool targetStillFocusedLocked();

    std::shared_ptr<DictationCore::AccessibleElement> target_;
    std::optional<std::uint32_t> targetWindow_;
    bool targetIsTerminal_ = false;
    bool targetSingleLine_ = false;
};

} // namespace DictationCore
