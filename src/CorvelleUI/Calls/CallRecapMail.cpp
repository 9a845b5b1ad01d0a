#include "CorvelleUI/Calls/CallRecapMail.h"

#include <string>
#include <utility>

#include <QPointer>

#include "CorvelleUI/Calls/CallsViewModel.h"
#include "Support/Text.h"

namespace CorvelleUI {

CallRecapMail::CallRecapMail(CallPageSource source, QObject* parent)
    : QObject(parent)
    , source_(std::move(source))
{
}

bool CallRecapMail::available() const
{
    const auto* const call = source_.call();
    const auto* const calls = source_.calls();
    return call && call->summary && calls && calls->actions.googleConnected && calls->actions.googleConnected();
}

void CallRecapMail::open()
{
    const auto* const call = source_.call();
    auto* const calls = source_.calls();
    if (!call || !calls || !calls->flow())
        return;
    const std::string named = call->title == CallItems::untitledCall ? call->dateLabel : call->title;
    auto model = std::make_shared<EmailRecapModel>(QStringLiteral("Recap \u2014 ") + QString::fromStdString(named),
        QString::fromStdString(Support::Text::trimmed(call->summary.value_or(""))), *calls->flow());
    model->send = calls->actions.sendRecapEmail;
    // A send that ends after its sheet closed closes only its own sheet, never a newer one.
    model->dismiss = [mail = QPointer<CallRecapMail>(this), shown = std::weak_ptr<EmailRecapModel>(model)] {
        const auto model = shown.lock();
        if (mail && model && mail->sheet_ == model)
            mail->close();
    };
    sheet_ = std::move(model);
    Q_EMIT sheetChanged();
}

void CallRecapMail::close()
{
    if (!sheet_)
        return;
    // The sheet's own buttons close it from inside the model: it is let go at the next close,
    // never while one of its calls is running.
    retired_ = std::move(sheet_);
    Q_EMIT sheetChanged();
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_CallRecapMail.cpp"
