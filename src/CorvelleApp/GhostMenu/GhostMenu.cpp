#include "CorvelleApp/GhostMenu/GhostMenu.h"

#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QScreen>

#include "AppCore/ModeResolver.h"
#include "CorvelleApp/GhostMenu/GhostMenuWidget.h"
#include "CorvelleUI/Calls/MenuModel.h"
#include "CorvelleUI/SymbolIcons.h"
#include "DictationCore/FrontmostAppProviding.h"
#include "Store/ModeCatalog.h"
#include "Support/Log.h"

namespace CorvelleApp {

namespace {

using CorvelleUI::MenuItemSpec;

// Menu titles take "&" as the mark of a keyboard accelerator: a name's own "&" is doubled.
QString title(const std::string& text)
{
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

template <class... Cases> struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <class... Cases> Overloaded(Cases...) -> Overloaded<Cases...>;

// The symbol in the menu's text colours: normal, highlighted and disabled.
QIcon symbolIcon(const std::string& name, const QMenu& menu)
{
    const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    const auto palette = menu.palette();
    const auto draw = [&](QPalette::ColorGroup group, QPalette::ColorRole role) {
        return CorvelleUI::SymbolIcons::pixmap(name, GhostMenuWidget::markSize, palette.color(group, role), ratio);
    };
    const QPixmap normal = draw(QPalette::Active, QPalette::Text);
    if (normal.isNull()) {
        return {};
    }
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal);
    icon.addPixmap(draw(QPalette::Active, QPalette::HighlightedText), QIcon::Active);
    icon.addPixmap(draw(QPalette::Disabled, QPalette::Text), QIcon::Disabled);
    return icon;
}

} // namespace

std::shared_ptr<GhostMenu> GhostMenu::create(Collaborators collaborators)
{
    return std::shared_ptr<GhostMenu>(new GhostMenu(std::move(collaborators)));
}

GhostMenu::GhostMenu(Collaborators collaborators)
    : c_(std::move(collaborators))
{
}

std::unique_ptr<QMenu> GhostMenu::buildMenu()
{
    auto menu = std::make_unique<GhostMenuWidget>();
    std::weak_ptr<GhostMenu> weak = weak_from_this();
    // An entry that runs `action` on the GhostMenu, disabled when the closure it calls is unset.
    const auto entry = [&](QMenu& into, const QString& text, void (GhostMenu::*action)(), bool available) {
        QAction* item = into.addAction(text);
        QObject::connect(item, &QAction::triggered, [weak, action] {
            if (const auto self = weak.lock()) {
                (self.get()->*action)();
            }
        });
        item->setEnabled(available);
        return item;
    };
    const auto entryWithItem
        = [&](QMenu& into, const QString& text, void (GhostMenu::*action)(const QAction&), bool available) {
              QAction* item = into.addAction(text);
              QObject::connect(item, &QAction::triggered, [weak, action, item] {
                  if (const auto self = weak.lock()) {
                      (self.get()->*action)(*item);
                  }
              });
              item->setEnabled(available);
              return item;
          };

    const auto userModes = c_.catalog ? c_.catalog->userModes.value() : std::vector<AppCore::Mode> {};
    const auto sessionOverride = c_.catalog ? c_.catalog->sessionOverrideID.value() : std::nullopt;
    const auto mappings = c_.catalog ? c_.catalog->mappings.value() : std::map<std::string, std::string> {};
    const auto front = c_.frontmost ? c_.frontmost->frontmostBundleID() : std::nullopt;
    const auto resolved = AppCore::ModeResolver::resolve(front, std::nullopt, mappings, userModes);
    const bool recording = c_.isRecordingCall && c_.isRecordingCall();
    const auto appName = c_.callAppName ? c_.callAppName() : std::nullopt;
    const bool channels = c_.hasChannels && c_.hasChannels();
    const bool hasCatalog = c_.catalog != nullptr;
    // What the call entries read, for the log.
    std::string callEntry;
    bool channelEntry = false;

    for (const auto& spec :
        CorvelleUI::MenuModel::items(userModes, sessionOverride, resolved.id, recording, appName, channels)) {
        std::visit(
            Overloaded {
                [&](const MenuItemSpec::Header& header) { menu->addAction(title(header.text))->setEnabled(false); },
                [&](const MenuItemSpec::Auto& automatic) {
                    auto* item = entry(*menu, QStringLiteral("Auto — match the app"), &GhostMenu::pickAuto, hasCatalog);
                    item->setCheckable(true);
                    item->setChecked(automatic.checked);
                },
                [&](const MenuItemSpec::Mode& mode) {
                    auto* item = entryWithItem(*menu, title(mode.name), &GhostMenu::pickMode, hasCatalog);
                    item->setData(QString::fromStdString(mode.id));
                    item->setCheckable(true);
                    item->setChecked(mode.checked);
                    item->setProperty(GhostMenuWidget::mixedMarkProperty, !mode.checked && mode.wouldResolve);
                    if (mode.toolTip) {
                        item->setToolTip(QString::fromStdString(*mode.toolTip));
                    }
                    if (mode.symbol) {
                        item->setIcon(symbolIcon(*mode.symbol, *menu));
                    }
                },
                [&](const MenuItemSpec::RecordCall& call) {
                    callEntry = CorvelleUI::MenuModel::recordCallTitle(call.recording, call.appName);
                    entry(*menu, title(callEntry), &GhostMenu::toggleCall, static_cast<bool>(c_.onToggleCall));
                },
                [&](const MenuItemSpec::TalkToZibbo&) {
                    const std::string name = c_.ghostName ? c_.ghostName() : std::string("Zib");
                    entry(
                        *menu, title("Talk to " + name), &GhostMenu::talkToZibbo, static_cast<bool>(c_.onTalkToZibbo));
                },
                [&](const MenuItemSpec::Separator&) { menu->addSeparator(); },
                [&](const MenuItemSpec::OpenHub&) {
                    entry(*menu, QStringLiteral("Open voxlet"), &GhostMenu::openHubHome, static_cast<bool>(c_.openHub));
                },
                [&](const MenuItemSpec::OpenModes&) {
                    entry(
                        *menu, QStringLiteral("Modes…"), &GhostMenu::openModesWindow, static_cast<bool>(c_.openModes));
                },
                [&](const MenuItemSpec::RecordForChannel&) {
                    channelEntry = true;
                    entry(*menu, title(std::string(CorvelleUI::MenuModel::recordForChannelTitle)),
                        &GhostMenu::recordForChannel, static_cast<bool>(c_.onRecordForChannel));
                },
                [&](const MenuItemSpec::Quit&) {
                    auto* item = entry(
                        *menu, QStringLiteral("Quit voxlet"), &GhostMenu::terminate, static_cast<bool>(c_.quit));
                    item->setObjectName(quitItemName);
                    // Shown beside the entry; it acts only while the menu has the keyboard.
                    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
                    item->setShortcutContext(Qt::WidgetShortcut);
                },
            },
            spec.role);
    }
    addExtraItems(*menu);
    Support::Log::debug("Corvelle ghost menu: \"{}\"{}{}", callEntry, c_.onToggleCall ? "" : " (unavailable)",
        channelEntry ? ", record for a channel" : "");
    return menu;
}

void GhostMenu::addExtraItems(QMenu& menu)
{
    std::weak_ptr<GhostMenu> weak = weak_from_this();
    QAction* quitItem = nullptr;
    for (auto* action : menu.actions()) {
        if (action->objectName() == QLatin1String(quitItemName)) {
            quitItem = action;
            break;
        }
    }
    // Each extra entry goes right above Quit, in the order added.
    const auto place = [&](QAction* item) {
        if (quitItem != nullptr) {
            menu.insertAction(quitItem, item);
        } else {
            menu.addAction(item);
        }
    };
    const auto make = [&](const QString& text, auto run) {
        auto* item = new QAction(text, &menu);
        QObject::connect(item, &QAction::triggered, [weak, run, item] {
            if (const auto self = weak.lock()) {
                run(*self, *item);
            }
        });
        return item;
    };

    // Before the first take the entry says, greyed, that there is nothing to copy yet.
    if (c_.lastDictation) {
        const auto last = c_.lastDictation();
        if (last && !last->empty()) {
            auto* copy = make(QStringLiteral("Copy last dictation"),
                [](GhostMenu& self, const QAction& item) { self.copyLastDictation(item); });
            copy->setData(QString::fromStdString(*last));
            copy->setEnabled(static_cast<bool>(c_.recoveryPasteboard));
            place(copy);
        } else {
            auto* nothing = new QAction(QString::fromUtf8(nothingToCopyTitle), &menu);
            nothing->setEnabled(false);
            place(nothing);
        }
    }

    auto* share = make(QStringLiteral("Visible in screen sharing"),
        [](GhostMenu& self, const QAction&) { self.toggleShareVisibility(); });
    share->setCheckable(true);
    share->setChecked(c_.shareVisible && c_.shareVisible());
    share->setEnabled(static_cast<bool>(c_.onToggleShareVisibility) && !c_.shareVisibilityUnavailable);
    if (c_.shareVisibilityUnavailable) {
        share->setToolTip(QString::fromStdString(*c_.shareVisibilityUnavailable));
    }
    place(share);

    if (c_.previewMovesArmed && c_.previewMovesArmed()) {
        auto* submenu = new GhostMenuWidget(&menu);
        submenu->setTitle(QStringLiteral("Preview moves"));
        const std::vector<std::vector<std::pair<const char*, PreviewMove>>> groups {
            { { "Wave", PreviewMove::wave }, { "Stretch", PreviewMove::stretch }, { "Sigh", PreviewMove::sigh },
                { "Yawn", PreviewMove::yawn }, { "Happy wake", PreviewMove::happyWake },
                { "BIG happy wake", PreviewMove::bigHappyWake }, { "Deliver pop", PreviewMove::deliverPop } },
            { { "Listening (6s)", PreviewMove::holdListening }, { "Thinking (6s)", PreviewMove::holdThinking },
                { "Nap (6s)", PreviewMove::holdNap }, { "Sleep (6s)", PreviewMove::holdSleep },
                { "Muted ears (6s)", PreviewMove::holdMuted } },
            { { "Pending glow (60s)", PreviewMove::pendingGlow } },
        };
        for (std::size_t group = 0; group < groups.size(); ++group) {
            if (group > 0) {
                submenu->addSeparator();
            }
            for (const auto& [text, move] : groups[group]) {
                auto* item = make(QString::fromUtf8(text),
                    [](GhostMenu& self, const QAction& sender) { self.firePreviewMove(sender); });
                item->setData(QString::fromStdString(toString(move)));
                item->setEnabled(static_cast<bool>(c_.onPreviewMove));
                submenu->addAction(item);
            }
        }
        place(submenu->menuAction());
    }
}

void GhostMenu::talkToZibbo()
{
    if (c_.onTalkToZibbo) {
        c_.onTalkToZibbo();
    }
}

void GhostMenu::pickAuto()
{
    if (c_.catalog) {
        c_.catalog->sessionOverrideID.set(std::nullopt);
    }
}

void GhostMenu::pickMode(const QAction& item)
{
    if (!c_.catalog) {
        return;
    }
    const QVariant id = item.data();
    if (id.typeId() == QMetaType::QString) {
        c_.catalog->sessionOverrideID.set(id.toString().toStdString());
    } else {
        c_.catalog->sessionOverrideID.set(std::nullopt);
    }
}

void GhostMenu::toggleCall()
{
    if (c_.onToggleCall) {
        c_.onToggleCall();
    }
}

void GhostMenu::recordForChannel()
{
    if (c_.onRecordForChannel) {
        c_.onRecordForChannel();
    }
}

void GhostMenu::openHubHome()
{
    if (c_.openHub) {
        c_.openHub();
    }
}

void GhostMenu::openModesWindow()
{
    if (c_.openModes) {
        c_.openModes();
    }
}

void GhostMenu::copyLastDictation(const QAction& item)
{
    const QVariant text = item.data();
    if (text.typeId() != QMetaType::QString || !c_.recoveryPasteboard) {
        return;
    }
    const std::string plain = text.toString().toStdString();
    if (plain.empty()) {
        return;
    }
    const bool copied = c_.recoveryPasteboard(plain);
    if (c_.onLastDictationCopied) {
        c_.onLastDictationCopied(copied, plain);
    }
}

void GhostMenu::toggleShareVisibility()
{
    if (c_.onToggleShareVisibility) {
        c_.onToggleShareVisibility();
    }
}

void GhostMenu::firePreviewMove(const QAction& item)
{
    const QVariant name = item.data();
    if (name.typeId() != QMetaType::QString || !c_.onPreviewMove) {
        return;
    }
    if (const auto move = previewMoveFromString(name.toString().toStdString())) {
        c_.onPreviewMove(*move);
    }
}

void GhostMenu::terminate()
{
    if (c_.quit) {
        c_.quit();
    }
}

} // namespace CorvelleApp
