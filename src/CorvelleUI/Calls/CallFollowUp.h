#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Calls/CallPageSource.h"
#include "ZibboCore/ActionDrafts.h"

namespace CorvelleUI {

class ZibboDrafts;

// The follow-up e-mail of a call's page: the drafts its card edits and sends through (the
// page's own), the draft on show and whether its card shows. The page hands it to its view as
// `followUp`. UI thread.
class CallFollowUp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a call's page makes its follow-up")
    Q_PROPERTY(QObject* host READ host CONSTANT)
    Q_PROPERTY(QVariant draft READ draft NOTIFY changed)
    Q_PROPERTY(QString draftID READ draftID NOTIFY changed)
    Q_PROPERTY(bool shows READ shows NOTIFY changed)

public:
    CallFollowUp(CallPageSource source, QObject* parent);

    QObject* host() const;
    QVariant draft() const;
    QString draftID() const;
    bool shows() const;
    // The follow-up button: hides the card on show, else makes the next draft from the call.
    Q_INVOKABLE void toggle();

    // Draft `sequence` of a follow-up e-mail about the call: no recipient, "Follow-up: " and the
    // call's name, its recap (else its transcript) as the body.
    static ZibboCore::EmailDraft makeDraft(const CallItem& call, int sequence);

Q_SIGNALS:
    void changed();

private:
    CallPageSource source_;
    ZibboDrafts* host_ = nullptr;
    std::optional<ZibboCore::EmailDraft> draft_;
    int sequence_ = 0;
};

} // namespace CorvelleUI
