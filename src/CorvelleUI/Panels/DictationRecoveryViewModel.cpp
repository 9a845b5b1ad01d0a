#include "CorvelleUI/Panels/DictationRecoveryViewModel.h"

#include <algorithm>
#include <cmath>

namespace CorvelleUI {

std::shared_ptr<DictationRecoveryViewModel> DictationRecoveryViewModel::create(std::string text,
    RecoveryPasteboard pasteboard, AfterDelay afterDelay, std::function<void()> onClose,
    std::function<void()> onCopyFailed, std::string header)
{
    return std::shared_ptr<DictationRecoveryViewModel>(new DictationRecoveryViewModel(std::move(text),
        std::move(pasteboard), std::move(afterDelay), std::move(onClose), std::move(onCopyFailed), std::move(header)));
}

DictationRecoveryViewModel::DictationRecoveryViewModel(std::string text, RecoveryPasteboard pasteboard,
    AfterDelay afterDelay, std::function<void()> onClose, std::function<void()> onCopyFailed, std::string header)
    : plain_(std::move(text))
    , text_(QString::fromStdString(plain_))
    , header_(QString::fromStdString(header))
    , pasteboard_(std::move(pasteboard))
    , afterDelay_(std::move(afterDelay))
    , onClose_(std::move(onClose))
    , onCopyFailed_(std::move(onCopyFailed))
{
}

void DictationRecoveryViewModel::copy()
{
    if (copied_) {
        return;
    }
    const bool success = pasteboard_ && pasteboard_(plain_);
    if (success) {
        if (copyFailed_) {
            copyFailed_ = false;
            Q_EMIT copyFailedChanged();
        }
        copied_ = true;
        Q_EMIT copiedChanged();
        if (afterDelay_) {
            const std::weak_ptr<DictationRecoveryViewModel> weak = weak_from_this();
            afterDelay_(closeDelaySeconds, [weak] {
                if (const auto self = weak.lock(); self && self->onClose_) {
                    const auto onClose = self->onClose_;
                    onClose();
                }
            });
        }
        return;
    }
    if (!copyFailed_) {
        copyFailed_ = true;
        Q_EMIT copyFailedChanged();
    }
    if (onCopyFailed_) {
        const auto onCopyFailed = onCopyFailed_;
        onCopyFailed();
    }
}

void DictationRecoveryViewModel::close()
{
    if (onClose_) {
        const auto onClose = onClose_;
        onClose();
    }
}

std::string DictationRecoveryViewModel::untypableHeader(const std::string& character)
{
    return "Couldn't type \u201C" + character + "\u201D here.";
}

qreal DictationRecoveryViewModel::textAreaHeight(qreal measured)
{
    const double height = std::ceil(std::max(0.0, static_cast<double>(measured))) + 4;
    return std::clamp(height, minimumTextAreaHeight, maximumTextAreaHeight);
}

} // namespace CorvelleUI
