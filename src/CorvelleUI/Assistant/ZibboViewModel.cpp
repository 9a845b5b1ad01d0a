#include "CorvelleUI/Assistant/ZibboViewModel.h"

#include <utility>

#include <QQmlEngine>

#include "CorvelleUI/Assistant/EmailActionCardModel.h"
#include "CorvelleUI/Assistant/EventActionCardModel.h"
#include "CorvelleUI/Assistant/ZibboViewModelLifetime.h"
#include "Support/AsyncFlow.h"
#include "Support/Text.h"

namespace CorvelleUI {

namespace {

QStringList withoutRepeats(const QStringList& ids)
{
    QStringList kept;
    for (const QString& id : ids) {
        if (!kept.contains(id))
            kept.append(id);
    }
    return kept;
}

// Replaces `set` and reports whether it changed.
bool assign(QStringList& set, const QStringList& ids)
{
    QStringList kept = withoutRepeats(ids);
    if (kept == set)
        return false;
    set = std::move(kept);
    return true;
}

} // namespace

ZibboViewModel::ZibboViewModel(DraftActions actions, QObject* parent)
    : ZibboViewModel(std::move(actions), Services {}, parent)
{
}

// The turn still running is asked to stop; its result and its status texts land nowhere.
ZibboViewModel::~ZibboViewModel()
{
    turn_.requestStop();
}

void ZibboViewModel::setSavedDraftIDs(const QStringList& ids)
{
    if (assign(savedDraftIDs_, ids))
        Q_EMIT savedDraftIDsChanged();
}

void ZibboViewModel::setCommittedActionIDs(const QStringList& ids)
{
    if (assign(committedActionIDs_, ids))
        Q_EMIT committedActionIDsChanged();
}

void ZibboViewModel::setDismissedActionIDs(const QStringList& ids)
{
    if (assign(dismissedActionIDs_, ids))
        Q_EMIT dismissedActionIDsChanged();
}

void ZibboViewModel::setSelfEmail(std::optional<std::string> address)
{
    if (address && Support::Text::trimmed(*address).empty())
        address.reset();
    if (address == selfEmail_)
        return;
    selfEmail_ = std::move(address);
    Q_EMIT selfEmailChanged();
}

void ZibboViewModel::setReduceMotion(bool reduce)
{
    if (reduce == reduceMotion_)
        return;
    reduceMotion_ = reduce;
    Q_EMIT reduceMotionChanged();
}

EmailActionCardModel& ZibboViewModel::emailCard(const ZibboCore::EmailDraft& draft)
{
    const QString id = QString::fromStdString(draft.id);
    EmailActionCardModel*& card = emailCards_[id];
    if (card == nullptr) {
        card = new EmailActionCardModel(draft, *this);
        QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    }
    return *card;
}

EventActionCardModel& ZibboViewModel::eventCard(const ZibboCore::EventDraft& draft)
{
    const QString id = QString::fromStdString(draft.id);
    EventActionCardModel*& card = eventCards_[id];
    if (card == nullptr) {
        card = new EventActionCardModel(draft, *this, actions_.now ? actions_.now() : Support::Date::now());
        QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    }
    return *card;
}

QObject* ZibboViewModel::emailCard(const QVariant& draft)
{
    if (draft.metaType() != QMetaType::fromType<ZibboCore::EmailDraft>())
        return nullptr;
    return &emailCard(draft.value<ZibboCore::EmailDraft>());
}

QObject* ZibboViewModel::eventCard(const QVariant& draft)
{
    if (draft.metaType() != QMetaType::fromType<ZibboCore::EventDraft>())
        return nullptr;
    return &eventCard(draft.value<ZibboCore::EventDraft>());
}

bool ZibboViewModel::saveNoteDraft(const QString& id, const QString& title, const QString& content)
{
    if (savedDraftIDs_.contains(id))
        return true;
    if (!actions_.saveNote)
        return false;
    if (!services_.executor || !services_.mainQueue) {
        if (!actions_.saveNote(title.toStdString(), content.toStdString()))
            return false;
        savedDraftIDs_.append(id);
        Q_EMIT savedDraftIDsChanged();
        return true;
    }
    // The store writes on the executor: the card shows the note saved at once, and goes back to
    // its Save with the failure line if the write did not go through.
    savedDraftIDs_.append(id);
    Q_EMIT savedDraftIDsChanged();
    Support::AsyncFlow(services_.executor, services_.mainQueue)
        .runWeakly(
            lifetime_,
            [save = actions_.saveNote, title = title.toStdString(), content = content.toStdString()](
                std::stop_token) { return save(title, content); },
            [id](Lifetime& lifetime, bool saved) {
                if (!saved && lifetime.model->savedDraftIDs_.removeAll(id) > 0)
                    Q_EMIT lifetime.model->savedDraftIDsChanged();
            });
    return true;
}

bool ZibboViewModel::sendEmailDraft(const ZibboCore::EmailDraft& draft)
{
    const QString id = QString::fromStdString(draft.id);
    if (committedActionIDs_.contains(id))
        return true;
    if (!actions_.sendEmail || !actions_.sendEmail(draft, selfEmail_))
        return false;
    committedActionIDs_.append(id);
    Q_EMIT committedActionIDsChanged();
    return true;
}

bool ZibboViewModel::sendEmailDraft(const QVariant& draft)
{
    if (draft.metaType() != QMetaType::fromType<ZibboCore::EmailDraft>())
        return false;
    return sendEmailDraft(draft.value<ZibboCore::EmailDraft>());
}

bool ZibboViewModel::scheduleEventDraft(const ZibboCore::EventDraft& draft)
{
    const QString id = QString::fromStdString(draft.id);
    if (committedActionIDs_.contains(id))
        return true;
    if (!actions_.scheduleEvent || !actions_.scheduleEvent(draft))
        return false;
    committedActionIDs_.append(id);
    Q_EMIT committedActionIDsChanged();
    return true;
}

void ZibboViewModel::draftActionFailed(const std::string& draftID)
{
    if (committedActionIDs_.removeAll(QString::fromStdString(draftID)) > 0)
        Q_EMIT committedActionIDsChanged();
}

bool ZibboViewModel::scheduleEventDraft(const QVariant& draft)
{
    if (draft.metaType() != QMetaType::fromType<ZibboCore::EventDraft>())
        return false;
    return scheduleEventDraft(draft.value<ZibboCore::EventDraft>());
}

void ZibboViewModel::dismissAction(const QString& id)
{
    if (dismissedActionIDs_.contains(id))
        return;
    dismissedActionIDs_.append(id);
    Q_EMIT dismissedActionIDsChanged();
}

bool ZibboViewModel::recipientsNeedReview(
    const ZibboCore::EmailDraft& draft, const std::vector<Store::ZibboSource>& citedSources) const
{
    return draft.recipientsNeedReview(citedSources, actions_.recordingText);
}

bool ZibboViewModel::recipientsNeedReview(const QVariant& draft, const QVariant& citedSources) const
{
    // A value that is no e-mail draft has nothing to confirm, but nothing to send either.
    if (draft.metaType() != QMetaType::fromType<ZibboCore::EmailDraft>())
        return false;
    return recipientsNeedReview(draft.value<ZibboCore::EmailDraft>(), citedSourcesFrom(citedSources));
}

bool ZibboViewModel::attendeesNeedReview(
    const ZibboCore::EventDraft& draft, const std::vector<Store::ZibboSource>& citedSources) const
{
    return draft.attendeesNeedReview(citedSources, actions_.recordingText);
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ZibboViewModel.cpp"
