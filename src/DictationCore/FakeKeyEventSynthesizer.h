#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DictationCore/KeyEventSynthesizer.h"

namespace DictationCore {

class FakeAccessibilityTree;
class FakePasteboard;

// Records the key events it is asked to post, for tests and the smoke harness; when connected
// to a fake desktop it also delivers them: typed text is appended to the focused fake element,
// and a paste chord that lands appends the fake clipboard's text there (the fake primary selection's
// for Shift+Insert). Thread-safe.
class FakeKeyEventSynthesizer final : public KeyEventSynthesizer {
public:
    bool canPost() override;
    using KeyEventSynthesizer::postUnicodeString;
    bool postUnicodeString(std::u16string_view chunk, std::optional<std::uint32_t> onlyInto) override;
    std::optional<char32_t> lastRefusedCharacter() override;
    bool postPasteChord(PasteChord chord) override;
    // Delivers a line feed to the focused fake element, as a field takes either key.
    bool postLineBreak(LineBreak key, std::optional<std::uint32_t> onlyInto) override;

    // --- Test controls ------------------------------------------------------------------------
    void connect(std::shared_ptr<FakeAccessibilityTree> tree, std::shared_ptr<FakePasteboard> pasteboard);
    void setCanPost(bool canPost);
    // The top-level window that has the keyboard focus, for posts limited to one window (none
    // set: every window counts as focused).
    void setFocusedWindow(std::optional<std::uint32_t> window);
    // Whether an application receiving the paste chord pastes (default true).
    void setPasteLands(bool lands);
    // After this many further chunks, posting text fails.
    void failTextAfter(std::size_t chunks);
    // The focused window cannot take this character: a chunk holding it types what comes before
    // it, then stops there and fails, naming it.
    void refuseCharacter(char32_t character);
    // The focused window drops this character without a word: the call answers true, and the
    // field never gets it.
    void dropCharacter(char32_t character);
    std::vector<std::u16string> postedChunks() const;
    std::vector<PasteChord> postedChords() const;
    std::vector<LineBreak> postedLineBreaks() const;
    // Everything posted so far in order as text: chunks as they were, a Return as "⏎" and a
    // Shift+Return as "⇧⏎".
    std::string postedKeys() const;
    // Runs `hook` once `chunks` more chunks have been posted, right after the last of them: a
    // user moving the focus while the keys are typed.
    void afterChunks(std::size_t chunks, std::function<void()> hook);

private:
    bool deliverChunk(std::u16string_view chunk, std::optional<std::uint32_t> onlyInto);

    mutable std::mutex mutex_;
    std::shared_ptr<FakeAccessibilityTree> tree_;
    std::shared_ptr<FakePasteboard> pasteboard_;
    bool canPost_ = true;
    std::optional<std::uint32_t> focusedWindow_;
    // Called locked.
    bool focusedInto(std::optional<std::uint32_t> window) const;
    bool pasteLands_ = true;
    std::optional<std::size_t> textBudget_;
    std::optional<char32_t> refused_;
    std::optional<char32_t> dropped_;
    std::optional<char32_t> lastRefused_;
    std::vector<std::u16string> chunks_;
    std::vector<PasteChord> chords_;
    std::vector<LineBreak> lineBreaks_;
    std::string keys_;
    std::size_t chunksSinceHook_ = 0;
    std::optional<std::pair<std::size_t, std::function<void()>>> hook_;
};

} // namespace DictationCore
