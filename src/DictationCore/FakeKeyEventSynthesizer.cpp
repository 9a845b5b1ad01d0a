#include "DictationCore/FakeKeyEventSynthesizer.h"

#include "DictationCore/FakeAccessibilityTree.h"
#include "DictationCore/FakePasteboard.h"
#include "Support/Text.h"

namespace DictationCore {

namespace {

std::string utf8FromUtf16(std::u16string_view units)
{
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

bool FakeKeyEventSynthesizer::canPost()
{
    std::lock_guard lock(mutex_);
    return canPost_;
}

bool FakeKeyEventSynthesizer::postUnicodeString(std::u16string_view chunk, std::optional<std::uint32_t> onlyInto)
{
    const bool posted = deliverChunk(chunk, onlyInto);
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        if (hook_ && ++chunksSinceHook_ == hook_->first) {
            hook = std::move(hook_->second);
            hook_.reset();
        }
    }
    if (hook) {
        hook();
    }
    return posted;
}

bool FakeKeyEventSynthesizer::deliverChunk(std::u16string_view chunk, std::optional<std::uint32_t> onlyInto)
{
    std::shared_ptr<FakeAccessibleElement> target;
    std::string text;
    bool refusedRest = false;
    {
        std::lock_guard lock(mutex_);
        lastRefused_.reset();
        if (!canPost_ || !focusedInto(onlyInto)) {
            return false;
        }
        if (textBudget_) {
            if (*textBudget_ == 0) {
                return false;
            }
            --*textBudget_;
        }
        if (refused_) {
            const auto points = Support::Text::codePoints(utf8FromUtf16(chunk));
            if (const auto at = points.find(*refused_); at != std::u32string::npos) {
                lastRefused_ = refused_;
                refusedRest = true;
                std::size_t units = 0;
                for (std::size_t i = 0; i < at; ++i) {
                    units += points[i] >= 0x10000 ? 2 : 1;
                }
                chunk = chunk.substr(0, units);
            }
        }
        chunks_.emplace_back(chunk);
        // As the real synthesizer types them: no key that acts.
        for (const char c : utf8FromUtf16(chunk)) {
            if (c == '\t' || c == '\n' || c == '\r') {
                text += ' ';
            } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
                text += c;
            }
        }
        keys_ += text;
        if (dropped_) {
            const auto dropped = Support::Text::utf8(*dropped_);
            for (auto at = text.find(dropped); at != std::string::npos; at = text.find(dropped)) {
                text.erase(at, dropped.size());
            }
        }
        if (tree_) {
            target = tree_->focused();
        }
    }
    if (target) {
        target->receiveText(text);
    }
    return !refusedRest;
}

std::optional<char32_t> FakeKeyEventSynthesizer::lastRefusedCharacter()
{
    std::lock_guard lock(mutex_);
    return lastRefused_;
}

void FakeKeyEventSynthesizer::refuseCharacter(char32_t character)
{
    std::lock_guard lock(mutex_);
    refused_ = character;
}

void FakeKeyEventSynthesizer::dropCharacter(char32_t character)
{
    std::lock_guard lock(mutex_);
    dropped_ = character;
}

bool FakeKeyEventSynthesizer::postLineBreak(LineBreak key, std::optional<std::uint32_t> onlyInto)
{
    std::shared_ptr<FakeAccessibleElement> target;
    {
        std::lock_guard lock(mutex_);
        if (!canPost_ || !focusedInto(onlyInto)) {
            return false;
        }
        lineBreaks_.push_back(key);
        keys_ += key == LineBreak::returnKey ? "\u23CE" : "\u21E7\u23CE";
        if (tree_) {
            target = tree_->focused();
        }
    }
    if (target) {
        target->receiveText("\n");
    }
    return true;
}

std::vector<KeyEventSynthesizer::LineBreak> FakeKeyEventSynthesizer::postedLineBreaks() const
{
    std::lock_guard lock(mutex_);
    return lineBreaks_;
}

std::string FakeKeyEventSynthesizer::postedKeys() const
{
    std::lock_guard lock(mutex_);
    return keys_;
}

void FakeKeyEventSynthesizer::afterChunks(std::size_t chunks, std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    chunksSinceHook_ = 0;
    hook_ = std::make_pair(chunks, std::move(hook));
}

bool FakeKeyEventSynthesizer::postPasteChord(PasteChord chord)
{
    std::shared_ptr<FakeAccessibleElement> target;
    std::shared_ptr<FakePasteboard> pasteboard;
    {
        std::lock_guard lock(mutex_);
        if (!canPost_) {
            return false;
        }
        chords_.push_back(chord);
        if (tree_ && pasteLands_) {
            target = tree_->focused();
            pasteboard = pasteboard_;
        }
    }
    // Shift+Insert pastes what is selected, Ctrl+V what is on the clipboard.
    if (pasteboard && chord == PasteChord::shiftInsert) {
        pasteboard = pasteboard->primary();
    }
    if (target && pasteboard) {
        if (auto text = pasteboard->string()) {
            target->receiveText(*text);
        }
    }
    return true;
}

void FakeKeyEventSynthesizer::connect(
    std::shared_ptr<FakeAccessibilityTree> tree, std::shared_ptr<FakePasteboard> pasteboard)
{
    std::lock_guard lock(mutex_);
    tree_ = std::move(tree);
    pasteboard_ = std::move(pasteboard);
}

void FakeKeyEventSynthesizer::setCanPost(bool canPost)
{
    std::lock_guard lock(mutex_);
    canPost_ = canPost;
}

void FakeKeyEventSynthesizer::setFocusedWindow(std::optional<std::uint32_t> window)
{
    std::lock_guard lock(mutex_);
    focusedWindow_ = window;
}

bool FakeKeyEventSynthesizer::focusedInto(std::optional<std::uint32_t> window) const
{
    return !window || !focusedWindow_ || *focusedWindow_ == *window;
}

void FakeKeyEventSynthesizer::setPasteLands(bool lands)
{
    std::lock_guard lock(mutex_);
    pasteLands_ = lands;
}

void FakeKeyEventSynthesizer::failTextAfter(std::size_t chunks)
{
    std::lock_guard lock(mutex_);
    textBudget_ = chunks;
}

std::vector<std::u16string> FakeKeyEventSynthesizer::postedChunks() const
{
    std::lock_guard lock(mutex_);
    return chunks_;
}

std::vector<KeyEventSynthesizer::PasteChord> FakeKeyEventSynthesizer::postedChords() const
{
    std::lock_guard lock(mutex_);
    return chords_;
}

} // namespace DictationCore
