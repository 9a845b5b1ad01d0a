#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QVariant>

#include "CorvelleApp/Hub/QtHubWindow.h"
#include "CorvelleApp/Hub/WindowManager.h"
#include "CorvelleUI/Hub/HubShell.h"

class QWindow;

namespace CorvelleApp {

// The sections the accounts ask for (AccountsArea.h).
enum class HubSection;

// The hub's shell until the hub's own shell model exists: it keeps the section it was sent to
// and gives the day palette in the automatic appearance. The root view reads `palette`.
class InterimHubShell final : public QObject, public CorvelleUI::HubShell {
    Q_OBJECT
    Q_PROPERTY(QVariant palette READ palette CONSTANT)
    Q_PROPERTY(QString section READ sectionText NOTIFY sectionChanged)

public:
    CorvelleUI::HubSection section() const override { return section_; }
    void navigate(CorvelleUI::HubSection section) override;
    CorvelleUI::HubAppearance appearance() const override { return CorvelleUI::HubAppearance::automatic; }
    Support::Subscription observeAppearance(std::function<void(CorvelleUI::HubAppearance)> changed) override;

    QVariant palette() const;
    QString sectionText() const;

Q_SIGNALS:
    void sectionChanged();

private:
    CorvelleUI::HubSection section_ = CorvelleUI::HubSection::home;
};

// The hub window as the application has it: the window manager, made at launch with nothing
// built, and the window with its QML engine made at the first request to show the hub. The
// window gets the main menu's keys (Ctrl+W hides it, Ctrl+M minimizes it, Ctrl+Q quits). Its
// content is the hub's root view over the account model. UI thread only; every closure handed
// out holds the area weakly.
class HubArea : public std::enable_shared_from_this<HubArea> {
public:
    struct Dependencies {
        std::shared_ptr<Store::RecordingStore> store;
        // The account model the root view reads `isSignedIn` from; none without accounts.
        std::function<QObject*()> account;
        // The frontmost application's identifier for the log lines, ours included.
        std::function<std::optional<std::string>()> frontIdentifier;
        // Gives the window the main menu's keys, with what Ctrl+W does there; once, when made.
        std::function<void(QWindow& window, std::function<void()> close)> attachKeys;
        QtHubWindow::Desktop desktop;
        // The root view; the application's own when empty.
        QUrl rootView;
        // Where the home statistics are computed and handed back.
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
    };

    static std::shared_ptr<HubArea> create(Dependencies dependencies);
    ~HubArea();
    HubArea(const HubArea&) = delete;
    HubArea& operator=(const HubArea&) = delete;

    void showHub(CorvelleUI::HubSection section, bool floating);
    // The accounts' request: home, the section shown last, or the account's settings.
    void showForAccount(HubSection section, bool floating);
    // A closure that shows the hub on `section` (not floating), holding the area weakly.
    std::function<void()> opener(CorvelleUI::HubSection section);

    const std::shared_ptr<WindowManager>& manager() const { return manager_; }
    // The window once made; none before the first request.
    std::shared_ptr<QtHubWindow> window() const { return window_; }
    InterimHubShell& shell() const { return *shell_; }

    // Makes the window and its QML engine; the manager asks for it through the program's Qt
    // Quick half (QuickViews::makeHubWindow), where this is compiled.
    std::shared_ptr<HubPresentedWindow> makeWindow();

private:
    explicit HubArea(Dependencies dependencies);

    Dependencies dependencies_;
    std::shared_ptr<InterimHubShell> shell_ = std::make_shared<InterimHubShell>();
    // The window's QML engine, held as a plain object: it is made and used only in
    // HubAreaWindow.cpp, the Qt Quick half.
    std::unique_ptr<QObject> engine_;
    std::shared_ptr<QtHubWindow> window_;
    std::shared_ptr<WindowManager> manager_;
};

} // namespace CorvelleApp
