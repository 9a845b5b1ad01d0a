#include "CorvelleUI/Library/NotepadNotices.h"

#include <utility>

namespace CorvelleUI {

NotepadNotices::NotepadNotices(std::function<std::string()> talkKeyName,
    const std::function<Support::Subscription(std::function<void()>)>& observeTalkKey, QObject* parent)
    : QObject(parent)
    , talkKeyName_(std::move(talkKeyName))
    , alive_(std::make_shared<NotepadNotices*>(this))
{
    if (observeTalkKey) {
        talkKeyChanges_ = observeTalkKey([weak = std::weak_ptr<NotepadNotices*>(alive_)] {
            if (const auto alive = weak.lock())
                Q_EMIT(*alive)->talkKeyNameChanged();
        });
    }
}

NotepadNotices::~NotepadNotices()
{
    talkKeyChanges_ = {};
    alive_.reset();
}

QString NotepadNotices::talkKeyName() const
{
    const auto key = talkKeyName_ ? talkKeyName_() : std::string();
    return QString::fromStdString(key.empty() ? std::string("right Super") : key);
}

void NotepadNotices::setSaveFailed(bool failed)
{
    const auto text = failed ? QString::fromUtf8(saveFailedText) : QString();
    if (text == saveError_)
        return;
    saveError_ = text;
    Q_EMIT saveErrorChanged();
}

void NotepadNotices::setCreateFailed(bool failed)
{
    const auto text = failed ? QString::fromUtf8(createFailedText) : QString();
    if (text == createError_)
        return;
    createError_ = text;
    Q_EMIT createErrorChanged();
}

void NotepadNotices::clearCreateError()
{
    setCreateFailed(false);
}

} // namespace CorvelleUI
