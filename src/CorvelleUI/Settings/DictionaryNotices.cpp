#include "CorvelleUI/Settings/DictionaryNotices.h"

namespace CorvelleUI {

DictionaryNotices::DictionaryNotices(QObject* parent)
    : QObject(parent)
{
}

DictionaryNotices::~DictionaryNotices() = default;

void DictionaryNotices::setFailures(bool saveFailed, bool readFailed)
{
    if (saveFailed == saveFailed_ && readFailed == readFailed_) {
        return;
    }
    saveFailed_ = saveFailed;
    readFailed_ = readFailed;
    Q_EMIT failuresChanged();
}

void DictionaryNotices::setChangeFailure(const char* line)
{
    if (line == changeFailure_) {
        return;
    }
    changeFailure_ = line;
    Q_EMIT failuresChanged();
}

void DictionaryNotices::setSyncedWithAccount(bool synced)
{
    if (synced == synced_) {
        return;
    }
    synced_ = synced;
    Q_EMIT footnoteChanged();
}

QString DictionaryNotices::saveFailureLine() const
{
    return saveFailed_ ? QString::fromUtf8(saveFailedText) : QString();
}

QString DictionaryNotices::changeFailureLine() const
{
    return changeFailure_ != nullptr ? QString::fromUtf8(changeFailure_) : QString();
}

QString DictionaryNotices::readFailureLine() const
{
    return readFailed_ ? QString::fromUtf8(readFailedText) : QString();
}

QString DictionaryNotices::footnote() const
{
    return QString::fromUtf8(synced_ ? syncedFootnote : localFootnote);
}

} // namespace CorvelleUI
