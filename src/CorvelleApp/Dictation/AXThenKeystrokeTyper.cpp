#include "CorvelleApp/Dictation/AXThenKeystrokeTyper.h"

#include "DictationCore/AXTextInserter.h"
#include "DictationCore/CGEventTyper.h"

namespace CorvelleApp {

AXThenKeystrokeTyper::AXThenKeystrokeTyper(
    std::shared_ptr<DictationCore::AXTextInserter> ax, std::shared_ptr<DictationCore::CGEventTyper> keys)
    : ax_(std::move(ax))
    , keys_(std::move(keys))
{
}

bool AXThenKeystrokeTyper::beginSession(const std::optional<std::string>& expectedBundleID)
{
    {
        std::lock_guard guard(lock_);
        expected_ = expectedBundleID;
        axLive_ = false;
        axCommitted_ = false;
        keysLive_ = false;
    }
    if (ax_->beginAppendSession(expectedBundleID)) {
        std::lock_guard guard(lock_);
        axLive_ = true;
        return true;
    }
    if (keys_->beginSession(expectedBundleID)) {
        std::lock_guard guard(lock_);
        keysLive_ = true;
        return true;
    }
    return false;
}

bool AXThenKeystrokeTyper::typeText(std::string_view text)
{
    std::optional<std::string> expected;
    bool axLive = false;
    bool axCommitted = false;
    bool keysLive = false;
    {
        std::lock_guard guard(lock_);
        expected = expected_;
        axLive = axLive_;
        axCommitted = axCommitted_;
        keysLive = keysLive_;
    }
    if (axLive) {
        using Append = DictationCore::AXTextInserter::Append;
        const auto append = ax_->appendChunk(text);
        if (append == Append::landed || append == Append::unconfirmed) {
            // A chunk the toolkit took, or whose write went unanswered, while the value never
            // showed it may be in the field already: typing it again as keys could put it in
            // twice, so the session stays on accessibility and reports the chunk as not typed.
            std::lock_guard guard(lock_);
            axCommitted_ = true;
            return append == Append::landed;
        }
        if (axCommitted) {
            return false;
        }
        ax_->endAppendSession();
        {
            std::lock_guard guard(lock_);
            axLive_ = false;
        }
        if (!keys_->beginSession(expected)) {
            return false;
        }
        {
            std::lock_guard guard(lock_);
            keysLive_ = true;
        }
        keysLive = true;
    }
    if (keysLive) {
        return keys_->typeText(text);
    }
    return false;
}

void AXThenKeystrokeTyper::endSession()
{
    bool axLive = false;
    bool keysLive = false;
    {
        std::lock_guard guard(lock_);
        axLive = axLive_;
        keysLive = keysLive_;
        axLive_ = false;
        axCommitted_ = false;
        keysLive_ = false;
    }
    if (axLive) {
        ax_->endAppendSession();
    }
    if (keysLive) {
        keys_->endSession();
    }
}

bool AXThenKeystrokeTyper::typesLineBreaks()
{
    bool keysLive = false;
    {
        std::lock_guard guard(lock_);
        keysLive = keysLive_;
    }
    return !keysLive || keys_->typesLineBreaks();
}

DictationCore::TypingStop AXThenKeystrokeTyper::lastStop()
{
    bool keysLive = false;
    {
        std::lock_guard guard(lock_);
        keysLive = keysLive_;
    }
    return keysLive ? keys_->lastStop() : DictationCore::TypingStop {};
}

std::optional<std::string> AXThenKeystrokeTyper::missingCharacter()
{
    bool keysLive = false;
    {
        std::lock_guard guard(lock_);
        keysLive = keysLive_;
    }
    return keysLive ? keys_->missingCharacter() : std::nullopt;
}

bool AXThenKeystrokeTyper::sessionFieldIsPrivate()
{
    bool keysLive = false;
    {
        std::lock_guard guard(lock_);
        keysLive = keysLive_;
    }
    return keysLive && keys_->sessionFieldIsPrivate();
}

} // namespace CorvelleApp
