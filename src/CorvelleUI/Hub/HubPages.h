#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QUrl>
#include <qqmlintegration.h>

#include "CorvelleUI/Hub/HubSection.h"

namespace CorvelleUI {

// The hub's pages as the application registers them: per section, the page's QML file, a
// factory of its model (called once, the first time the page is made, and kept while the
// registry lives) and the action that runs each time the page comes on screen. The shell view
// asks here what to load; a section with nothing registered shows the placeholder page. The
// application registers before the hub window is made. Main thread only.
class HubPages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application registers the hub's pages")

public:
    struct Page {
        QUrl view;
        // Makes the page's model; owned by the registry once made. May be empty for a page
        // without a model of its own.
        std::function<std::unique_ptr<QObject>()> makeModel;
        // Runs each time the section comes on screen; may be empty.
        std::function<void()> onScreen;
        // In place of `makeModel`: the page's model when another area owns it (asked until it
        // answers, then kept; the owner keeps it while the registry lives, which never deletes it).
        std::function<QObject*()> sharedModel;
        // Runs each time the section leaves the screen (another section, or a channel over it);
        // may be empty.
        std::function<void()> offScreen;
    };

    explicit HubPages(QObject* parent = nullptr);
    ~HubPages() override;

    // A later registration of the same section replaces the earlier one, as long as its page
    // has not been made yet.
    void add(HubSection section, Page page);

    // Whether a page is registered for the section (its raw value; false for any other text).
    Q_INVOKABLE bool hasPage(const QString& section) const;
    // The page's QML file; empty without a registered page.
    Q_INVOKABLE QUrl view(const QString& section) const;
    // The page's model, made on the first call and the same object afterwards; null without a
    // registered page or factory. Owned by the registry.
    Q_INVOKABLE QObject* model(const QString& section);
    // The shell calls this each time the section comes on screen: it runs the page's action.
    Q_INVOKABLE void pageShown(const QString& section);
    // The shell calls this each time the section leaves the screen: it runs the page's action.
    Q_INVOKABLE void pageHidden(const QString& section);

    // How many times a section came on screen, for the developer's log line and tests.
    int shownCount(HubSection section) const;

private:
    struct Entry {
        std::optional<Page> page;
        std::unique_ptr<QObject> model;
        QObject* shared = nullptr;
        int shown = 0;
    };
    Entry* entry(const QString& section);
    const Entry* entry(const QString& section) const;

    std::array<Entry, 8> entries_;
};

} // namespace CorvelleUI
