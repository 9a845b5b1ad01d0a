#include "CorvelleUI/Calls/EmailRecapModel.h"

#include <QTimer>

#include "Support/Text.h"
#include "ZibboCore/ActionDrafts.h"

namespace CorvelleUI {

namespace {

// Equal addresses: the same text once case is folded, canonically equivalent sequences equal.
bool emailRecapSameAddress(std::string_view a, std::string_view b)
{
    return Support::Text::canonicallyEqual(Support::Text::caseFolded(a), Support::Text::caseFolded(b));
}

} // namespace

EmailRecapModel::EmailRecapModel(QString subject, QString body, Support::AsyncFlow flow)
    : flow_(std::move(flow))
    , subject_(std::move(subject))
    , bodyText_(std::move(body))
{
    settle = [](double seconds, std::function<void()> done) {
        QTimer::singleShot(static_cast<int>(seconds * 1000), std::move(done));
    };
}

void EmailRecapModel::setEntry(const QString& entry)
{
    if (entry == entry_)
        return;
    const bool could = canSend();
    entry_ = entry;
    Q_EMIT entryChanged();
    if (could != canSend())
        Q_EMIT canSendChanged();
}

void EmailRecapModel::setSubject(const QString& subject)
{
    if (subject == subject_)
        return;
    subject_ = subject;
    Q_EMIT subjectChanged();
}

void EmailRecapModel::setBodyText(const QString& body)
{
    if (body == bodyText_)
        return;
    bodyText_ = body;
    Q_EMIT bodyTextChanged();
}

bool EmailRecapModel::canSend() const
{
    if (phase_ == Phase::sending)
        return false;
    if (!recipients_.isEmpty())
        return true;
    for (const auto& piece : ZibboCore::RecipientListParser::split(entry_.toStdString())) {
        if (ZibboCore::RecipientListParser::isValidAddress(piece))
            return true;
    }
    return false;
}

bool EmailRecapModel::hasRecipient(const std::string& address) const
{
    for (const auto& recipient : recipients_) {
        if (emailRecapSameAddress(recipient.toStdString(), address))
            return true;
    }
    return false;
}

void EmailRecapModel::commitEntry()
{
    const bool could = canSend();
    QStringList leftover;
    bool added = false;
    for (const auto& piece : ZibboCore::RecipientListParser::split(entry_.toStdString())) {
        if (!ZibboCore::RecipientListParser::isValidAddress(piece)) {
            leftover.append(QString::fromStdString(piece));
            continue;
        }
        if (hasRecipient(piece))
            continue;
        recipients_.append(QString::fromStdString(piece));
        added = true;
    }
    const QString rest = leftover.join(QStringLiteral(", "));
    if (added)
        Q_EMIT recipientsChanged();
    if (rest != entry_) {
        entry_ = rest;
        Q_EMIT entryChanged();
    }
    if (could != canSend())
        Q_EMIT canSendChanged();
}

void EmailRecapModel::removeRecipient(const QString& address)
{
    const bool could = canSend();
    const auto target = address.toStdString();
    const auto before = recipients_.size();
    recipients_.removeIf([&](const QString& recipient) { return emailRecapSameAddress(recipient.toStdString(), target); });
    if (recipients_.size() != before)
        Q_EMIT recipientsChanged();
    if (could != canSend())
        Q_EMIT canSendChanged();
}

void EmailRecapModel::sendRecap()
{
    if (phase_ == Phase::sending || phase_ == Phase::sent)
        return;
    commitEntry();
    if (recipients_.isEmpty())
        return;
    setPhase(Phase::sending);
    std::vector<std::string> recipients;
    for (const auto& recipient : recipients_)
        recipients.push_back(recipient.toStdString());
    // The send runs on to its end even when the sheet closes; its model stays alive until then.
    flow_.run(
        shared_from_this(),
        [send = send, recipients = std::move(recipients), subject = subject_.toStdString(),
            body = bodyText_.toStdString()](std::stop_token) {
            try {
                return send ? send(recipients, subject, body) : EmailRecapSendOutcome::failed;
            } catch (...) {
                return EmailRecapSendOutcome::failed;
            }
        },
        [self = shared_from_this()](EmailRecapSendOutcome outcome) {
            switch (outcome) {
            case EmailRecapSendOutcome::sent:
                self->setPhase(Phase::sent);
                self->settle(settleDelay, [self] { self->dismiss(); });
                return;
            case EmailRecapSendOutcome::failed:
                self->setPhase(Phase::failed);
                return;
            case EmailRecapSendOutcome::disconnected:
                self->setPhase(Phase::failedDisconnected);
                return;
            }
        });
}

QString EmailRecapModel::phaseName() const
{
    switch (phase_) {
    case Phase::sending:
        return QStringLiteral("sending");
    case Phase::sent:
        return QStringLiteral("sent");
    case Phase::failed:
        return QStringLiteral("failed");
    case Phase::failedDisconnected:
        return QStringLiteral("failedDisconnected");
    case Phase::idle:
        break;
    }
    return QStringLiteral("idle");
}

void EmailRecapModel::close()
{
    dismiss();
}

void EmailRecapModel::setPhase(Phase phase)
{
    if (phase == phase_)
        return;
    const bool could = canSend();
    phase_ = phase;
    Q_EMIT phaseChanged();
    if (could != canSend())
        Q_EMIT canSendChanged();
}

} // namespace CorvelleUI
