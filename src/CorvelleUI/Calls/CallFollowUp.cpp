#include "CorvelleUI/Calls/CallFollowUp.h"

#include <string>
#include <utility>

#include <QPointer>

#include "CorvelleUI/Assistant/DraftTypes.h"
#include "CorvelleUI/Assistant/ZibboDrafts.h"
#include "CorvelleUI/Calls/CallsViewModel.h"
#include "Support/Text.h"

namespace CorvelleUI {

CallFollowUp::CallFollowUp(CallPageSource source, QObject* parent)
    : QObject(parent)
    , source_(std::move(source))
{
    ZibboDrafts::Actions actions;
    actions.sendEmail = [followUp = QPointer<CallFollowUp>(this)](
                            const ZibboCore::EmailDraft& draft, const std::optional<std::string>& selfEmail) {
        auto* const calls = followUp ? followUp->source_.calls() : nullptr;
        return calls && calls->actions.sendEmail && calls->actions.sendEmail(draft, selfEmail);
    };
    host_ = new ZibboDrafts(std::move(actions), {}, {}, this);
    connect(host_, &ZibboDrafts::dismissedActionIDsChanged, this, &CallFollowUp::changed);
}

QObject* CallFollowUp::host() const
{
    return host_;
}

QVariant CallFollowUp::draft() const
{
    return draft_ ? QVariant::fromValue(*draft_) : QVariant();
}

QString CallFollowUp::draftID() const
{
    return draft_ ? QString::fromStdString(draft_->id) : QString();
}

bool CallFollowUp::shows() const
{
    return draft_ && !host_->dismissedActionIDs().contains(QString::fromStdString(draft_->id));
}

void CallFollowUp::toggle()
{
    if (shows()) {
        draft_.reset();
        Q_EMIT changed();
        return;
    }
    const auto* const call = source_.call();
    if (!call)
        return;
    ++sequence_;
    const auto* const calls = source_.calls();
    host_->setSelfEmail(calls ? calls->actions.selfEmail : std::nullopt);
    draft_ = makeDraft(*call, sequence_);
    Q_EMIT changed();
}

ZibboCore::EmailDraft CallFollowUp::makeDraft(const CallItem& call, int sequence)
{
    ZibboCore::EmailDraft draft;
    draft.id = "followup:" + call.id + "#" + std::to_string(sequence);
    const std::string named = call.title == CallItems::untitledCall ? call.dateLabel : call.title;
    draft.subject = "Follow-up: " + named;
    draft.body = Support::Text::trimmed(call.summary.value_or(""));
    if (draft.body.empty())
        draft.body = Support::Text::trimmed(call.transcript);
    draft.provenance
        = { { "subject", "grounded:" + call.id }, { "body", "grounded:" + call.id }, { "to", "inferred" } };
    return draft;
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library),
// with the assistant model its card works through.
#include "moc_CallFollowUp.cpp"
