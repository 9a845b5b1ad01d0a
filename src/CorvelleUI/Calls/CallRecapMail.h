#pragma once

#include <memory>

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Calls/CallPageSource.h"
#include "CorvelleUI/Calls/EmailRecapModel.h"

namespace CorvelleUI {

// The e-mail recap of a call's page: whether "Email recap" shows, and the sheet's model while
// the sheet shows. The page hands it to its view as `recapMail`. UI thread.
class CallRecapMail : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a call's page makes its recap mail")
    // Whether "Email recap" shows: the call has a recap and Google is connected.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    // The recap sheet's model while the sheet shows; null otherwise.
    Q_PROPERTY(CorvelleUI::EmailRecapModel* sheet READ sheet NOTIFY sheetChanged)

public:
    CallRecapMail(CallPageSource source, QObject* parent);

    bool available() const;
    EmailRecapModel* sheet() const { return sheet_.get(); }
    // Opens the recap sheet on a fresh model: "Recap — " and the title, the recap as its body.
    Q_INVOKABLE void open();
    // Closes the sheet, whichever model it shows.
    Q_INVOKABLE void close();

Q_SIGNALS:
    // Also when the page's call changes.
    void availableChanged();
    void sheetChanged();

private:
    CallPageSource source_;
    std::shared_ptr<EmailRecapModel> sheet_;
    std::shared_ptr<EmailRecapModel> retired_;
};

} // namespace CorvelleUI
