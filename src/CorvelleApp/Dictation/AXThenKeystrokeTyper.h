#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "DictationCore/IncrementalTextTyping.h"

namespace DictationCore {
class AXTextInserter;
class CGEventTyper;
} // namespace DictationCore

namespace CorvelleApp {

// The incremental typer of progressive delivery on Linux: AT-SPI 2 first, XTest keys after.
// It types through the accessibility inserter's append session first and falls back to
// synthetic key events when that session cannot start, or when its first append is refused or
// dropped (answered while the field never changed). Once a chunk went in through accessibility, or
// was taken while the field could not be read back, the session never switches to keystrokes. A
// terminal is typed into by keys only (the inserter refuses its append session), and never gets a
// line break (see `typesLineBreaks`). Every chunk checks the focus first, on either route.
//
// Called from whatever thread runs the progressive insert engine, under the engine's lock. The
// own mutex guards only the flags below and is never held while `ax` or `keys` work, so the lock
// order stays engine, then the inserter's or the key typer's own lock.
class AXThenKeystrokeTyper final : public DictationCore::IncrementalTextTyping {
public:
    AXThenKeystrokeTyper(
        std::shared_ptr<DictationCore::AXTextInserter> ax, std::shared_ptr<DictationCore::CGEventTyper> keys);

    bool beginSession(const std::optional<std::string>& expectedBundleID) override;
    bool typeText(std::string_view text) override;
    void endSession() override;
    // A keystroke session into a terminal takes no line break; an accessibility session does.
    bool typesLineBreaks() override;
    // Only a keystroke session opens on a password field (the accessibility one refuses it).
    bool sessionFieldIsPrivate() override;
    // The keystroke session's reason; an accessibility chunk refused counts as a focus move.
    DictationCore::TypingStop lastStop() override;
    // The keystroke session's reading back; an accessibility session confirmed every chunk itself.
    std::optional<std::string> missingCharacter() override;

private:
    const std::shared_ptr<DictationCore::AXTextInserter> ax_;
    const std::shared_ptr<DictationCore::CGEventTyper> keys_;
    std::mutex lock_;
    bool axLive_ = false;
    bool axCommitted_ = false;
    bool keysLive_ = false;
    std::optional<std::string> expected_;
};

} // namespace CorvelleApp
