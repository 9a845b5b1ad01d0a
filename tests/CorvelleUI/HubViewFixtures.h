#pragma once

// What the hub's view tests hand to QML: shell models over a desktop dark setting the test
// flips, page registries with one test page registered (its models and on-screen runs
// counted), update offers and links that record the addresses they are asked to open.
#include <map>
#include <memory>
#include <vector>

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>

#include "CorvelleUI/Hub/HubLinks.h"
#include "CorvelleUI/Hub/HubPages.h"
#include "CorvelleUI/Hub/HubShellModel.h"

class UpdateOffer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString version MEMBER version NOTIFY changed)
    Q_PROPERTY(QUrl downloadURL MEMBER downloadURL NOTIFY changed)

public:
    QString version;
    QUrl downloadURL;

Q_SIGNALS:
    void changed();
};

class HubFixtures : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool systemDark READ systemDark WRITE setSystemDark NOTIFY changed)
    Q_PROPERTY(int modelsMade MEMBER modelsMade_ NOTIFY changed)
    Q_PROPERTY(QStringList opened MEMBER opened_ NOTIFY changed)
    Q_PROPERTY(int accountsCreated MEMBER accountsCreated_ NOTIFY changed)
    Q_PROPERTY(QObject* updateOffer READ updateOffer CONSTANT)
    Q_PROPERTY(QObject* links READ links CONSTANT)

public:
    HubFixtures()
        : links_(CorvelleUI::HubLinks::Actions {
              .websiteHost = "site.example",
              .openURL =
                  [this](const std::string& url) {
                      opened_.append(QString::fromStdString(url));
                      Q_EMIT changed();
                  },
              .createAccount =
                  [this] {
                      ++accountsCreated_;
                      Q_EMIT changed();
                  },
          })
    {
        QQmlEngine::setObjectOwnership(&links_, QQmlEngine::CppOwnership);
        QQmlEngine::setObjectOwnership(&offer_, QQmlEngine::CppOwnership);
    }

    Q_INVOKABLE QObject* makeShell(const QString& section)
    {
        auto model = std::make_unique<CorvelleUI::HubShellModel>(
            CorvelleUI::hubSectionFromString(section.toStdString()).value_or(CorvelleUI::HubSection::home),
            CorvelleUI::HubShellModel::Stores {}, [this] { return systemDark_; }, nullptr);
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        shells_.push_back(std::move(model));
        return shells_.back().get();
    }

    // A registry with `view` registered for `section`; its model is a plain object named
    // "model-<n>", n the number of models made before it.
    Q_INVOKABLE QObject* makePages(const QString& section, const QUrl& view)
    {
        auto pages = std::make_unique<CorvelleUI::HubPages>();
        if (const auto parsed = CorvelleUI::hubSectionFromString(section.toStdString())) {
            pages->add(*parsed,
                { .view = view,
                    .makeModel =
                        [this] {
                            auto model = std::make_unique<QObject>();
                            model->setObjectName(QStringLiteral("model-%1").arg(modelsMade_));
                            ++modelsMade_;
                            Q_EMIT changed();
                            return model;
                        },
                    .onScreen = {} });
        }
        QQmlEngine::setObjectOwnership(pages.get(), QQmlEngine::CppOwnership);
        pages_.push_back(std::move(pages));
        return pages_.back().get();
    }
    Q_INVOKABLE int shownCount(QObject* pages, const QString& section) const
    {
        const auto parsed = CorvelleUI::hubSectionFromString(section.toStdString());
        auto* registry = qobject_cast<CorvelleUI::HubPages*>(pages);
        return parsed && registry ? registry->shownCount(*parsed) : -1;
    }
    Q_INVOKABLE void offerUpdate(const QString& version, const QString& url)
    {
        offer_.version = version;
        offer_.downloadURL = url.isEmpty() ? QUrl() : QUrl(url);
        Q_EMIT offer_.changed();
    }
    Q_INVOKABLE void reset()
    {
        opened_.clear();
        accountsCreated_ = 0;
        modelsMade_ = 0;
        setSystemDark(false);
        offerUpdate({}, {});
        Q_EMIT changed();
    }

    bool systemDark() const { return systemDark_; }
    void setSystemDark(bool dark)
    {
        if (dark == systemDark_) {
            return;
        }
        systemDark_ = dark;
        for (const auto& shell : shells_) {
            shell->systemDarkChanged();
        }
        Q_EMIT changed();
    }
    QObject* updateOffer() { return &offer_; }
    QObject* links() { return &links_; }

Q_SIGNALS:
    void changed();

private:
    bool systemDark_ = false;
    int modelsMade_ = 0;
    int accountsCreated_ = 0;
    QStringList opened_;
    UpdateOffer offer_;
    CorvelleUI::HubLinks links_;
    std::vector<std::unique_ptr<CorvelleUI::HubShellModel>> shells_;
    std::vector<std::unique_ptr<CorvelleUI::HubPages>> pages_;
};
