#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QString>
#include <QUrl>
#include <qqmlintegration.h>

namespace CorvelleUI {

// The hub's ways out to the web, handed to its views: the product site's host (named by
// accessibility hints), the application's URL opener (which installs an offered update, and
// opens only http and https addresses), the account creation on the site and the site's
// account page. Main thread only.
class HubLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application makes the hub's links")
    Q_PROPERTY(QString websiteHost READ websiteHost CONSTANT)

public:
    struct Actions {
        std::string websiteHost;
        std::function<void(const std::string& url)> openURL;
        std::function<void()> createAccount;
    };

    explicit HubLinks(Actions actions, QObject* parent = nullptr);

    QString websiteHost() const { return QString::fromStdString(actions_.websiteHost); }
    Q_INVOKABLE void openURL(const QUrl& address) const;
    Q_INVOKABLE void createAccount() const;
    // https://<host>/account.
    Q_INVOKABLE void openAccountPage() const;

private:
    Actions actions_;
};

} // namespace CorvelleUI
