#include "CorvelleUI/Assistant/NoteDraftCard.h"

namespace CorvelleUI {

NoteDraftCard::NoteDraftCard(QObject* parent)
    : QObject(parent)
{
}

void NoteDraftCard::setIsSaved(bool saved)
{
    if (saved == isSaved_)
        return;
    // A note shown saved while its write ran, then not: the write failed.
    if (isSaved_ && !dismissed_)
        errorText_ = QStringLiteral("Couldn't save \u2014 try again.");
    else if (saved)
        errorText_.clear();
    isSaved_ = saved;
    Q_EMIT changed();
}

void NoteDraftCard::setSaver(const QJSValue& saver)
{
    saver_ = saver;
    saveFunction_ = nullptr;
    Q_EMIT saverChanged();
}

void NoteDraftCard::setSaveFunction(std::function<bool()> save)
{
    saveFunction_ = std::move(save);
}

QString NoteDraftCard::saveLabel() const
{
    return isSaved_ ? QStringLiteral("Saved to your notes") : QStringLiteral("Save note");
}

QString NoteDraftCard::saveSymbol() const
{
    return isSaved_ ? QStringLiteral("checkmark") : QStringLiteral("square.and.pencil");
}

bool NoteDraftCard::callSaver()
{
    if (saveFunction_)
        return saveFunction_();
    if (!saver_.isCallable())
        return false;
    const QJSValue result = saver_.call();
    return !result.isError() && result.isBool() && result.toBool();
}

void NoteDraftCard::save()
{
    if (isSaved_ || dismissed_)
        return;
    const QString error = callSaver() ? QString() : QStringLiteral("Couldn't save \u2014 try again.");
    if (error == errorText_)
        return;
    errorText_ = error;
    Q_EMIT changed();
}

void NoteDraftCard::dismiss()
{
    if (dismissed_)
        return;
    dismissed_ = true;
    Q_EMIT changed();
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_NoteDraftCard.cpp"
