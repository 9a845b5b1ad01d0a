#include "CorvelleApp/Hub/HubArea.h"

#include <utility>

#include <QGuiApplication>
#include <QTimer>

#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/Hub/DesktopAppInfoResolver.h"
#include "CorvelleApp/QuickViews.h"
#include "CorvelleUI/Hub/HubPalette.h"

namespace CorvelleApp {

using CorvelleUI::HubAppearance;
using Section = CorvelleUI::HubSection;

void InterimHubShell::navigate(Section section)
{
    if (section == section_) {
        return;
    }
    section_ = section;
    Q_EMIT sectionChanged();
}

Support::Subscription InterimHubShell::observeAppearance(std::function<void(HubAppearance)> changed)
{
    // The appearance never changes until the hub's settings can change it.
    changed(appearance());
    return {};
}

QVariant InterimHubShell::palette() const
{
    return QVariant::fromValue(CorvelleUI::HubPalette::day());
}

QString InterimHubShell::sectionText() const
{
    return QString::fromUtf8(CorvelleUI::toString(section_).data());
}

std::shared_ptr<HubArea> HubArea::create(Dependencies dependencies)
{
    auto area = std::shared_ptr<HubArea>(new HubArea(std::move(dependencies)));
    std::weak_ptr<HubArea> weak = area;
    WindowManager::Services services;
    services.store = area->dependencies_.store;
    services.shell = area->shell_;
    services.makeWindow = [weak]() -> std::shared_ptr<HubPresentedWindow> {
        const auto self = weak.lock();
        return self ? quickViews().makeHubWindow(*self) : nullptr;
    };
    services.environment = {
        [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; },
        [front = area->dependencies_.frontIdentifier] { return front ? front() : std::optional<std::string>(); },
        [](double seconds, std::function<void()> action) {
            QTimer::singleShot(static_cast<int>(seconds * 1000), qApp, std::move(action));
        },
    };
    services.now = [] { return Support::Date::now(); };
    if (area->dependencies_.executor && area->dependencies_.mainQueue) {
        services.home = CorvelleUI::HomeViewModel::create(
            area->dependencies_.store, [] { return Support::Date::now(); }, CorvelleUI::HomeViewModel::isoCalendar(),
            area->dependencies_.executor, area->dependencies_.mainQueue);
    }
    services.appInfo = std::make_shared<DesktopAppInfoResolver>(
        []() -> const Platform::DesktopEntries& { return Platform::DesktopEntries::shared(); });
    area->manager_ = WindowManager::create(std::move(services));
    return area;
}

HubArea::HubArea(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
    if (dependencies_.rootView.isEmpty()) {
        dependencies_.rootView = QUrl(QStringLiteral("qrc:/CorvelleUI/Hub/HubRootView.qml"));
    }
}

HubArea::~HubArea()
{
    // The window's items go before the engine that made them.
    manager_.reset();
    window_.reset();
    engine_.reset();
}

void HubArea::showHub(Section section, bool floating)
{
    manager_->showHub(section, floating);
    // The figures follow the store's changes by themselves; a new day changes them too.
    if (const auto& home = manager_->home()) {
        home->refresh();
    }
}

void HubArea::showForAccount(HubSection section, bool floating)
{
    switch (section) {
    case HubSection::home:
        showHub(Section::home, floating);
        return;
    case HubSection::current:
        showHub(shell_->section(), floating);
        return;
    case HubSection::settingsAccount:
        showHub(Section::settings, floating);
        return;
    }
}

std::function<void()> HubArea::opener(Section section)
{
    return [weak = weak_from_this(), section] {
        if (const auto self = weak.lock()) {
            self->showHub(section, false);
        }
    };
}

} // namespace CorvelleApp
