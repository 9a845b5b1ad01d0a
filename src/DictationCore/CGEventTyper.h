#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DictationCore/AccessibilityTree.h"
#include "DictationCore/DeliveryText.h"
#include "DictationCore/FrontmostApplicationSource.h"
#include "DictationCore/IncrementalTextTyping.h"
#include "DictationCore/KeyEventSynthesizer.h"
#include "Support/Sleeper.h"

namespace DictationCore {

// Types text as synthetic X11 key events (XTest, through `KeyEventSynthesizer`) that carry it,
// piece by piece, into the element that had the focus when the session began, and only while
// that element still has it, in the window that was active then, and belongs to that window's
// process (keys go to whichever window has the keyboard): that is checked again before every
// chunk, and typing stops at the first chunk that would go elsewhere.
//
// No key typed acts as a command: control characters other than line feed and tab are removed,
// a tab is typed as a space, and a line break is a Return only in a native field of several
// lines, a Shift+Return in a web page (where Return may send the message), and a space in a
// field of one line or a terminal (where Return would run the line). A session types at most a
// screenful (`DeliveryText::screenfulCharacters` characters or `screenfulLines` lines); a piece
// that would go past it is refused, so the caller keeps the rest.
// One mutex serialises the three requirements; `typeText` holds it while posting every chunk,
// so the chunks of two calls never interleave.
class CGEventTyper final : public IncrementalTextTyping {
public:
    struct Services {
        std::shared_ptr<DictationCore::AccessibilityTree> accessibility;
        std::shared_ptr<DictationCore::KeyEventSynthesizer> keys;
        std::shared_ptr<DictationCore::FrontmostApplicationSource> frontmost;
        // The pauses while a field catches up with the keys before it is read back; without it
        // the field is read once.
        std::shared_ptr<Support::Sleeper> sleeper;
    };

    // UTF-16 units per key event.
    static constexpr std::size_t chunkUnits = 16;

    explicit CGEventTyper(Services services);

    bool beginSession(const std::optional<std::string>& expectedBundleID) override;
    bool typeText(std::string_view text) override;
    void endSession() override;
    // False while the session's element is a terminal's.
    bool typesLineBreaks() override;
    bool sessionFieldIsPrivate() override;
    // A screenful, a character the synthesizer refused, or else a focus move.
    TypingStop lastStop() override;
    // Where the field's value reads back (not a password, not a terminal): the characters typed
    // in this session, white space aside, must show in it in one piece; a character is named
    // only when the field shows all the others in one piece (it dropped just that one).
    std::optional<std::string> missingCharacter() override;

    // The character of `typed` (white space aside) that `value` lacks while it shows all the
    // others in one piece; nothing when it shows them all, or something else. Pure.
    static std::optional<std::string> firstMissing(std::string_view typed, std::string_view value);
    // Whether the session's element still has the focus in the session's window (what is
    // checked before every chunk).
    bool targetStillFocused();

    // The text's UTF-16 units cut into chunks of at most 16, never splitting a surrogate pair.
    static std::vector<std::u16string> chunks(std::string_view text);

    // How a line break is typed as keys.
    enum class LineBreaks { returnKey, shiftReturn, spaces };
    // Types text (already free of control characters) as keys into `window`: tabs as spaces,
    // line breaks as `lineBreaks` says. `stillThere` is asked before every chunk and every line
    // break key, and each is posted only while the keyboard focus is inside `window`
    // (KeyEventSynthesizer's `onlyInto`); when either says no, nothing more is typed. False when
    // typing stopped before the end.
    static bool typeAsKeys(KeyEventSynthesizer& keys, std::string_view text, LineBreaks lineBreaks,
        std::optional<std::uint32_t> window, const std::function<bool()>& stillThere);

    // Whether the element lies in a web page: it is a web area, or one is among its nearest
    // ancestors. May block for the accessibility reads.
    static bool insideWebArea(const std::shared_ptr<DictationCore::AccessibleElement>& element);

private:
    Services services_;
    std::mutex lock_;
    // Called locked.
    bool targetStillFocusedLocked();

    std::shared_ptr<DictationCore::AccessibleElement> target_;
    std::optional<std::uint32_t> targetWindow_;
    bool targetIsTerminal_ = false;
    bool targetIsPassword_ = false;
    TypingStop lastStop_;
    // The field's value when the session began (none: it cannot be read back), and every text
    // typed since, as typed.
    std::optional<std::string> valueBefore_;
    std::string sent_;
    LineBreaks lineBreaks_ = LineBreaks::returnKey;
    DeliveryText::Extent typed_;
    // The characters before the caret when the session began, and whether the first chunk has
    // been joined to them (CaretSpacing).
    std::optional<std::string> beforeCaret_;
    bool joined_ = false;
};

} // namespace DictationCore
