#include "CorvelleUI/Assistant/EmailActionCardModel.h"

#include <algorithm>
#include <utility>

#include "CorvelleUI/Assistant/ZibboViewModel.h"

namespace CorvelleUI {

namespace {

constexpr const char* me = "me";

QString joined(const std::vector<std::string>& entries)
{
    QStringList parts;
    for (const std::string& entry : entries)
        parts.append(QString::fromStdString(entry));
    return parts.join(QStringLiteral(", "));
}

} // namespace

EmailActionCardModel::EmailActionCardModel(ZibboCore::EmailDraft draft, ZibboViewModel& viewModel)
    : QObject(&viewModel)
    , draft_(std::move(draft))
    , viewModel_(viewModel)
{
    checkGrounding();
    to_ = derive().draftToText;
    subject_ = QString::fromStdString(draft_.subject);
    bodyText_ = QString::fromStdString(draft_.body);
    derived_ = derive();
    connect(&viewModel_, &ZibboViewModel::committedActionIDsChanged, this, &EmailActionCardModel::refresh);
    connect(&viewModel_, &ZibboViewModel::selfEmailChanged, this, &EmailActionCardModel::refresh);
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

void EmailActionCardModel::setCitedSources(const QVariant& sources)
{
    citedSourcesValue_ = sources;
    Q_EMIT citedSourcesChanged();
    std::vector<Store::ZibboSource> read = citedSourcesFrom(sources);
    if (read == citedSources_)
        return;
    citedSources_ = std::move(read);
    checkGrounding();
    refresh();
}

bool EmailActionCardModel::inferred(const char* key) const
{
    auto found = draft_.provenance.find(key);
    return found != draft_.provenance.end() && found->second == "inferred";
}

void EmailActionCardModel::checkGrounding()
{
    needsReview_ = viewModel_.recipientsNeedReview(draft_, citedSources_);
    // A "grounded:" claim the cited recordings do not bear out is as good as a guess.
    auto found = draft_.provenance.find("to");
    const bool claimsGrounding
        = found != draft_.provenance.end() && found->second.starts_with(ZibboCore::DraftGrounding::groundedPrefix);
    claimedGroundingFails_ = claimsGrounding && needsReview_;
}

EmailActionCardModel::Derived EmailActionCardModel::derive() const
{
    Derived derived;
    derived.committed = viewModel_.committedActionIDs().contains(draftId());
    derived.needsReview = needsReview_;
    const std::optional<std::string>& ownAddress = viewModel_.selfEmail();
    std::vector<std::string> draftTo;
    for (const std::string& entry : draft_.to) {
        if (entry != me)
            draftTo.push_back(entry);
        else if (ownAddress)
            draftTo.push_back(*ownAddress);
    }
    derived.draftToText = joined(draftTo);

    const std::string text = to_.toStdString();
    const bool noEntries = ZibboCore::RecipientListParser::split(text).empty();
    const bool invalid = !ZibboCore::RecipientListParser::invalidEntries(text).empty();
    const bool meWithoutAddress = !ownAddress && std::find(draft_.to.begin(), draft_.to.end(), me) != draft_.to.end();
    derived.toMarked = inferred("to") || claimedGroundingFails_ || meWithoutAddress || invalid;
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
    if (!commitEnabled() && !derived_.committed)
        return false;
    const bool sent = viewModel_.sendEmailDraft(editedDraft());
    const QString error = sent ? QString() : QString::fromUtf8(sendFailedText);
    if (error != errorText_) {
        errorText_ = error;
        Q_EMIT errorTextChanged();
    }
    return sent;
}

void EmailActionCardModel::dismiss()
{
    viewModel_.dismissAction(draftId());
}

} // namespace CorvelleUI
