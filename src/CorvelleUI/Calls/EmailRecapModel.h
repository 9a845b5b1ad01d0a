#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Calls/EmailRecapSendOutcome.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

// The e-mail recap sheet's state: the recipients as chips, the text still typed in the "TO"
// field, the subject, the body and where sending stands. `sendRecap` commits the entry and
// sends through `send` off the UI thread; the phase changes on the UI thread. After a success
// it waits `settle` (0.9 s) and calls `dismiss`. Made with `make_shared`; UI thread.
class EmailRecapModel : public QObject, public std::enable_shared_from_this<EmailRecapModel> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the call page makes the recap's model")
    Q_PROPERTY(QStringList recipients READ recipients NOTIFY recipientsChanged)
    Q_PROPERTY(QString entry READ entry WRITE setEntry NOTIFY entryChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY subjectChanged)
    Q_PROPERTY(QString bodyText READ bodyText WRITE setBodyText NOTIFY bodyTextChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    // The phase by name for the sheet: "idle", "sending", "sent", "failed", "failedDisconnected".
    Q_PROPERTY(QString phaseName READ phaseName NOTIFY phaseChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)

public:
    enum class Phase { idle, sending, sent, failed, failedDisconnected };
    Q_ENUM(Phase)

    // The pause between "Sent." and the sheet closing.
    static constexpr double settleDelay = 0.9;

    // Blocking; called off the UI thread.
    using Send = std::function<EmailRecapSendOutcome(
        const std::vector<std::string>& recipients, const std::string& subject, const std::string& body)>;
    // Calls `done` on the UI thread once `seconds` have passed.
    using Settle = std::function<void(double seconds, std::function<void()> done)>;

    EmailRecapModel(QString subject, QString body, Support::AsyncFlow flow);

    const QStringList& recipients() const { return recipients_; }
    const QString& entry() const { return entry_; }
    void setEntry(const QString& entry);
    const QString& subject() const { return subject_; }
    void setSubject(const QString& subject);
    const QString& bodyText() const { return bodyText_; }
    void setBodyText(const QString& body);
    Phase phase() const { return phase_; }
    QString phaseName() const;
    bool canSend() const;

    // Moves the valid addresses of `entry` into `recipients` (once each, ignoring case); the
    // rest stays in `entry`, joined by ", ".
    Q_INVOKABLE void commitEntry();
    // Removes every chip of that address, ignoring case.
    Q_INVOKABLE void removeRecipient(const QString& address);
    // Commits the entry and sends; ignored while sending and after a success.
    Q_INVOKABLE void sendRecap();
    // The sheet's Close and Cancel.
    Q_INVOKABLE void close();

    // Replaceable after construction.
    Send send = [](const std::vector<std::string>&, const std::string&, const std::string&) {
        return EmailRecapSendOutcome::failed;
    };
    Settle settle;
    std::function<void()> dismiss = [] {};

Q_SIGNALS:
    void recipientsChanged();
    void entryChanged();
    void subjectChanged();
    void bodyTextChanged();
    void phaseChanged();
    void canSendChanged();

private:
    void setPhase(Phase phase);
    bool hasRecipient(const std::string& address) const;

    Support::AsyncFlow flow_;
    QStringList recipients_;
    QString entry_;
    QString subject_;
    QString bodyText_;
    Phase phase_ = Phase::idle;
};

} // namespace CorvelleUI
