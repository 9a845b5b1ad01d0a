#include "CorvelleUI/Assistant/ZibboDrafts.h"

#include <utility>

#include <QQmlEngine>

#include "CorvelleUI/Assistant/EmailActionCardModel.h"
#include "CorvelleUI/Assistant/EventActionCardModel.h"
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

ZibboDrafts::ZibboDrafts(Actions actions, std::shared_ptr<Support::Executor> executor,
    std::shared_ptr<Support::MainQueue> mainQueue, QObject* parent)
    : QObject(parent)
    , actions_(std::move(actions))
    , executor_(std::move(executor))
    , mainQueue_(std::move(mainQueue))
    , lifetime_(std::make_shared<Lifetime>(Lifetime { this }))
{
}

// A note's write still running lands nowhere.
ZibboDrafts::~ZibboDrafts() = default;

void ZibboDrafts::setSavedDraftIDs(const QStringList& ids)
{
    if (assign(savedDraftIDs_, ids))
        Q_EMIT savedDraftIDsChanged();
}

void ZibboDrafts::setCommittedActionIDs(const QStringList& ids)
{
    if (assign(committedActionIDs_, ids))
        Q_EMIT committedActionIDsChanged();
}

void ZibboDrafts::setDismissedActionIDs(const QStringList& ids)
{
    if (assign(dismissedActionIDs_, ids))
        Q_EMIT dismissedActionIDsChanged();
}

void ZibboDrafts::setSelfEmail(std::optional<std::string> address)
{
    if (address && Support::Text::trimmed(*address).empty())
        address.reset();
    if (address == selfEmail_)
        return;
    selfEmail_ = std::move(address);
    Q_EMIT selfEmailChanged();
}

void ZibboDrafts::setReduceMotion(bool reduce)
{
    if (reduce == reduceMotion_)
        return;
    reduceMotion_ = reduce;
    Q_EMIT reduceMotionChanged();
}

EmailActionCardModel& ZibboDrafts::emailCard(const ZibboCore::EmailDraft& draft)
{
    const QString id = QString::fromStdString(draft.id);
    EmailActionCardModel*& card = emailCards_[id];
    if (card == nullptr) {
        card = new EmailActionCardModel(draft, *this);
        QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    }
    return *card;
}

EventActionCardModel& ZibboDrafts::eventCard(const ZibboCore::EventDraft& draft)
{
    const QString id = QString::fromStdString(draft.id);
    EventActionCardModel*& card = eventCards_[id];
    if (card == nullptr) {
        card = new EventActionCardModel(draft, *this, actions_.now ? actions_.now() : Support::Date::now());
        QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    }
    return *card;
}

QObject* ZibboDrafts::emailCard(const QVariant& draft)
{
    if (draft.metaType() != QMetaType::fromType<ZibboCore::EmailDraft>())
        return nullptr;
    return &emailCard(draft.value<ZibboCore::EmailDraft>());
}

QObject* ZibboDrafts::eventCard(const QVariant& draft)
{
    if (draft.metaType() != QMetaType::fromType<ZibboCore::EventDraft>())
        return nullptr;
    return &eventCard(draft.value<ZibboCore::EventDraft>());
}

bool ZibboDrafts::saveNoteDraft(const QString& id, const QString& title, const QString& content)
{
    if (savedDraftIDs_.contains(id))
        return true;
    if (!actions_.saveNote)
        return false;
    if (!executor_ || !mainQueue_) {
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
    Support::AsyncFlow(executor_, mainQueue_)
        .runWeakly(
            lifetime_,
            [save = actions_.saveNote, title = title.toStdString(), content = content.toStdString()](
                std::stop_token) { return save(title, content); },
            [id](Lifetime& lifetime, bool saved) {
                if (!saved && lifetime.drafts->savedDraftIDs_.removeAll(id) > 0)
                    Q_EMIT lifetime.drafts->savedDraftIDsChanged();
            });
    return true;
}

bool ZibboDrafts::commit(const std::string& draftID, const std::function<bool()>& carryOut)
{
    const QString id = QString::fromStdString(draftID);
    if (committedActionIDs_.contains(id))
        return true;
    if (!carryOut())
        return false;
    committedActionIDs_.append(id);
    Q_EMIT committedActionIDsChanged();
    return true;
}

bool ZibboDrafts::sendEmailDraft(const ZibboCore::EmailDraft& draft)
{
    return commit(draft.id, [&] { return actions_.sendEmail && actions_.sendEmail(draft, selfEmail_); });
}

bool ZibboDrafts::sendEmailDraft(const QVariant& draft)
{
    if (draft.metaType() != QMetaType::fromType<ZibboCore::EmailDraft>())
        return false;
    return sendEmailDraft(draft.value<ZibboCore::EmailDraft>());
}

bool ZibboDrafts::scheduleEventDraft(const ZibboCore::EventDraft& draft)
{
    return commit(draft.id, [&] { return actions_.scheduleEvent && actions_.scheduleEvent(draft); });
}

bool ZibboDrafts::scheduleEventDraft(const QVariant& draft)
{
    if (draft.metaType() != QMetaType::fromType<ZibboCore::EventDraft>())
        return false;
    return scheduleEventDraft(draft.value<ZibboCore::EventDraft>());
}

void ZibboDrafts::draftActionFailed(const std::string& draftID)
{
    if (committedActionIDs_.removeAll(QString::fromStdString(draftID)) > 0)
        Q_EMIT committedActionIDsChanged();
}

void ZibboDrafts::dismissAction(const QString& id)
{
    if (dismissedActionIDs_.contains(id))
        return;
    dismissedActionIDs_.append(id);
    Q_EMIT dismissedActionIDsChanged();
}

bool ZibboDrafts::recipientsNeedReview(
    const ZibboCore::EmailDraft& draft, const std::vector<Store::ZibboSource>& citedSources) const
{
    return draft.recipientsNeedReview(citedSources, actions_.recordingText);
}

bool ZibboDrafts::recipientsNeedReview(const QVariant& draft, const QVariant& citedSources) const
{
    // A value that is no e-mail draft has nothing to confirm, but nothing to send either.
    if (draft.metaType() != QMetaType::fromType<ZibboCore::EmailDraft>())
        return false;
    return recipientsNeedReview(draft.value<ZibboCore::EmailDraft>(), citedSourcesFrom(citedSources));
}

bool ZibboDrafts::attendeesNeedReview(
    const ZibboCore::EventDraft& draft, const std::vector<Store::ZibboSource>& citedSources) const
{
    return draft.attendeesNeedReview(citedSources, actions_.recordingText);
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ZibboDrafts.cpp"
