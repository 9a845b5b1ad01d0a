#pragma once

#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <QUrl>

#include "Support/Url.h"

namespace CorvelleUI {

// The update pill's and the settings page's model: the offered version and its download address,
// set and cleared together from the update checker's offer. The views bind `version` and
// `downloadURL` (empty while nothing is offered); the URL opener compares an address with
// `offeredURL`. UI thread.
class UpdateAvailableModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString version READ versionText NOTIFY changed)
    Q_PROPERTY(QUrl downloadURL READ downloadAddress NOTIFY changed)
    Q_PROPERTY(bool available READ isAvailable NOTIFY changed)

public:
    explicit UpdateAvailableModel(QObject* parent = nullptr);

    const std::optional<std::string>& offeredVersion() const { return version_; }
    const std::optional<Support::Url>& offeredURL() const { return downloadURL_; }

    QString versionText() const;
    QUrl downloadAddress() const;
    bool isAvailable() const { return version_.has_value(); }

    // Takes the checker's offer: a version that is not empty with its address, else nothing
    // (both cleared). `changed` follows a real change only.
    void publish(const std::optional<std::string>& version, const std::optional<Support::Url>& downloadURL);

Q_SIGNALS:
    void changed();

private:
    std::optional<std::string> version_;
    std::optional<Support::Url> downloadURL_;
};

} // namespace CorvelleUI
