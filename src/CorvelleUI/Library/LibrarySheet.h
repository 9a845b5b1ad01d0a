#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "AppCore/Recording.h"
#include "Support/Date.h"

namespace CorvelleUI {

// The one recording the library's detail sheet shows, and its copies. The library's model owns
// it and chooses what it shows; QML reads it as `model.sheet`. UI thread only.
class LibrarySheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the library's model makes its sheet")
    // The recording on show: `id`, `kind`, `transcript`, `rawTranscript`, `hasRaw`, `modeUsed`,
    // `timeLabel`, `durationLabel` and `awaitingText`; empty with no selection.
    Q_PROPERTY(QVariantMap selected READ selectedMap NOTIFY selectedChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectedChanged)

public:
    // `now` and `calendar` word the time; `copyText` puts a text on the clipboard, and may do
    // nothing.
    LibrarySheet(std::function<Support::Date()> now, Support::Calendar calendar,
        std::function<void(const std::string&)> copyText, QObject* parent = nullptr);

    const std::optional<AppCore::Recording>& selected() const { return selected_; }
    QVariantMap selectedMap() const;
    bool hasSelection() const { return selected_.has_value(); }
    // Shows that recording, or closes the sheet with none.
    void setSelected(std::optional<AppCore::Recording> recording);
    // Closes the sheet.
    Q_INVOKABLE void clearSelection();
    // Copies the text of the recording on show: "raw" its raw text when it has one, anything
    // else its enhanced text.
    Q_INVOKABLE void copySelected(const QString& which);

Q_SIGNALS:
    void selectedChanged();

private:
    std::function<Support::Date()> now_;
    Support::Calendar calendar_;
    std::function<void(const std::string&)> copyText_;
    std::optional<AppCore::Recording> selected_;
};

} // namespace CorvelleUI
