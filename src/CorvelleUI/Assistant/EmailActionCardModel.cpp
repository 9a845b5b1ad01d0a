#include "CorvelleUI/Assistant/EmailActionCardModel.h"

#include <algorithm>
#include <utility>

#include "CorvelleUI/Assistant/ZibboDrafts.h"

namespace CorvelleUI {

EmailActionCardModel::EmailActionCardModel(ZibboCore::EmailDraft draft, ZibboDrafts& drafts)
    : ActionCardModel(draft.id, headerTitle, headerSymbol, drafts)
    , draft_(std::move(draft))
    , subject_(QString::fromStdString(draft_.subject))
    , bodyText_(QString::fromStdString(draft_.body))
{
    checkGrounding();
    to_ = derive().draftToText;
    derived_ = derive();
}

void EmailActionCardModel::setTo(const QString& text)
{
    if (text == to_)
        return;
    to_ = text;
    Q_EMIT toChanged();
    refresh();
}

void EmailActionCardModel::setSubject(const QString& text)
{
    if (text == subject_)
        return;
    subject_ = text;
    Q_EMIT subjectChanged();
}

void EmailActionCardModel::setBodyText(const QString& text)
{
    if (text == bodyText_)
        return;
    bodyText_ = text;
    Q_EMIT bodyTextChanged();
}

void EmailActionCardModel::checkGrounding()
{
    needsReview_ = drafts().recipientsNeedReview(draft_, citedSourceList());
    // A "grounded:" claim the cited recordings do not bear out is as good as a guess.
    claimedGroundingFails_ = claimsGrounding(draft_.provenance, "to") && needsReview_;
}

EmailActionCardModel::Derived EmailActionCardModel::derive() const
{
    Derived derived;
    derived.committed = drafts().committedActionIDs().contains(draftId());
    derived.needsReview = needsReview_;
    derived.draftToText = joined(withOwnAddress(draft_.to));

    const std::string text = to_.toStdString();
    const bool noEntries = ZibboCore::RecipientListParser::split(text).empty();
    const bool invalid = !ZibboCore::RecipientListParser::invalidEntries(text).empty();
    const bool meWithoutAddress
        = !drafts().selfEmail() && std::find(draft_.to.begin(), draft_.to.end(), "me") != draft_.to.end();
    derived.toMarked
        = provenanceIs(draft_.provenance, "to", "inferred") || claimedGroundingFails_ || meWithoutAddress || invalid;
    if (meWithoutAddress && noEntries)
        derived.toNote = QString::fromUtf8(setYourEmailNote);
    else if (invalid)
        derived.toNote = QString::fromUtf8(checkAddressNote);
    const bool unconfirmed = needsReview_ && to_ == derived.draftToText;
    derived.confirmRecipientVisible = unconfirmed;
    derived.sendBlocked = unconfirmed || (meWithoutAddress && noEntries);
    return derived;
}

void EmailActionCardModel::refresh()
{
    Derived next = derive();
    if (next == derived_)
        return;
    derived_ = std::move(next);
    Q_EMIT derivedChanged();
}

ZibboCore::EmailDraft EmailActionCardModel::editedDraft() const
{
    // An emptied To field means no recipient: the mail client opens without one rather than
    // with the addresses the user just removed.
    return ZibboCore::EmailDraft {
        .id = draft_.id,
        .to = ZibboCore::RecipientListParser::split(to_.toStdString()),
        .subject = subject_.toStdString(),
        .body = bodyText_.toStdString(),
        .provenance = draft_.provenance,
    };
}

bool EmailActionCardModel::send()
{
    if (derived_.sendBlocked && !derived_.committed)
        return false;
    return settle(drafts().sendEmailDraft(editedDraft()), sendFailedText);
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_EmailActionCardModel.cpp"
