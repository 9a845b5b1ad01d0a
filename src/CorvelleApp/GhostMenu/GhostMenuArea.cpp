#include "CorvelleApp/GhostMenu/GhostMenuArea.h"

#include <QGuiApplication>

#include "CharacterKit/CharacterController.h"
#include "CorvelleUI/Settings/ShareVisibility.h"
#include "DictationCore/FrontmostAppProviding.h"
#include "Platform/QtQuickMenu.h"
#include "Support/AsyncFlow.h"

namespace CorvelleApp {

namespace {

// No application is in front while one of this application's windows has the focus: the menu
// then marks the mode that the default resolution gives.
class FrontmostBesideOwnWindows final : public DictationCore::FrontmostAppProviding {
public:
    explicit FrontmostBesideOwnWindows(std::shared_ptr<DictationCore::FrontmostAppProviding> desktop)
        : desktop_(std::move(desktop))
    {
    }
    std::optional<std::string> frontmostBundleID() override
    {
        if (!desktop_ || QGuiApplication::applicationState() == Qt::ApplicationActive) {
            return std::nullopt;
        }
        return desktop_->frontmostBundleID();
    }
    std::optional<std::string> bundleIDForModeResolution() override
    {
        return desktop_ ? desktop_->bundleIDForModeResolution() : std::nullopt;
    }

private:
    std::shared_ptr<DictationCore::FrontmostAppProviding> desktop_;
};

} // namespace

GhostMenuArea::GhostMenuArea(Dependencies dependencies)
    : character_(std::move(dependencies.character))
{
    std::weak_ptr<CorvelleUI::ShareVisibilityModel> share = dependencies.shareVisibility;
    menu_ = GhostMenu::create(GhostMenu::Collaborators {
        .catalog = std::move(dependencies.catalog),
        .frontmost = std::make_shared<FrontmostBesideOwnWindows>(std::move(dependencies.frontmost)),
        .openHub = std::move(dependencies.openHub),
        .openModes = std::move(dependencies.openModes),
        .isRecordingCall = std::move(dependencies.isRecordingCall),
        .onToggleCall = std::move(dependencies.toggleCall),
        .callAppName = std::move(dependencies.callAppName),
        .hasChannels = std::move(dependencies.hasChannels),
        .onRecordForChannel = std::move(dependencies.recordForChannel),
        .onTalkToZibbo = std::move(dependencies.talkToZibbo),
        .ghostName = std::move(dependencies.ghostName),
        .previewMovesArmed = std::move(dependencies.previewMovesArmed),
        .onPreviewMove = std::move(dependencies.onPreviewMove),
        .shareVisible =
            [share] {
                const auto model = share.lock();
                return model && model->isVisibleInShares();
            },
        .onToggleShareVisibility = Support::weakly(share, &CorvelleUI::ShareVisibilityModel::toggle),
        .shareVisibilityUnavailable = std::string(CorvelleUI::ShareVisibility::unavailableReason),
        .lastDictation = std::move(dependencies.lastDictation),
        .recoveryPasteboard = std::move(dependencies.recoveryPasteboard),
        .onLastDictationCopied =
            [showRecovery = std::move(dependencies.showRecovery), showNotice = dependencies.showNotice](
                bool copied, const std::string& text) {
                if (copied && showNotice) {
                    showNotice(std::string(copiedNotice), "doc.on.clipboard", nullptr);
                } else if (!copied && showRecovery) {
                    showRecovery(text);
                }
            },
        .quit = std::move(dependencies.quit),
    });
    if (character_) {
        character_->quickMenuProvider
            = [menu = std::weak_ptr<GhostMenu>(menu_)]() -> std::shared_ptr<CharacterKit::QuickMenu> {
            if (const auto strong = menu.lock()) {
                return std::make_shared<Platform::QtQuickMenu>(strong->buildMenu());
            }
            return std::make_shared<Platform::QtQuickMenu>();
        };
    }
}

// The provider stays with the character: once the menu is gone it hands out an empty menu.
GhostMenuArea::~GhostMenuArea() = default;

} // namespace CorvelleApp
