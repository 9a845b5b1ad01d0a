#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "AppCore/CompanionRows.h"
#include "AppCore/SkinCatalog.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "CorvelleUI/Missions/WardrobeSections.h"
#include "Store/CompanionStores.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"

namespace CorvelleUI {

// The wardrobe's model: every skin as a card in its section (one list of skin rows, each naming
// its section), the skin being tried on, the one worn and the companion's name, with the
// wardrobe's actions. Reloads, equips and namings read and write the stores off the UI thread and
// land on it; of two reloads or equips in flight only the newer publishes. An equip whose write
// fails is not applied: the skin stays tried on, the ghost keeps its coat, and the cause is
// logged. Views draw the skins through SkinStyles.
//
// UI thread only. Made through `create`, which starts the first reload.
class WardrobeViewModel : public QObject, public std::enable_shared_from_this<WardrobeViewModel> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // Every card, section by section; roles below.
    Q_PROPERTY(CorvelleUI::HubListModel* skins READ skins CONSTANT)
    // The sections' titles in page order.
    Q_PROPERTY(QStringList sectionTitles READ sectionTitles NOTIFY sectionsChanged)
    // How many cards each section lists by its title, the founding coat (on its pedestal) left out.
    Q_PROPERTY(QVariantMap shownCounts READ shownCounts NOTIFY sectionsChanged)
    // The skin being tried on, "" when none; the page may set it.
    Q_PROPERTY(QString tryingOn READ tryingOn WRITE setTryingOn NOTIFY tryingOnChanged)
    Q_PROPERTY(QString equippedID READ equippedID NOTIFY equippedChanged)
    // The one tried on, else the one worn.
    Q_PROPERTY(QString displayedSkinID READ displayedSkinID NOTIFY displayedChanged)
    // The displayed skin's catalogue name and story ("" when the catalogue lacks it).
    Q_PROPERTY(QString displayedSkinName READ displayedSkinName NOTIFY displayedChanged)
    Q_PROPERTY(QString displayedSkinStory READ displayedSkinStory NOTIFY displayedChanged)
    // A skin other than the worn one is tried on.
    Q_PROPERTY(bool tryingOnOther READ tryingOnOther NOTIFY displayedChanged)
    // The companion's name, or "the ghost with no name (yet)".
    Q_PROPERTY(QString displayName READ displayName NOTIFY nameChanged)
    Q_PROPERTY(bool isUnnamed READ isUnnamed NOTIFY nameChanged)
    // The first founding card (`id`, `name`, `story`, `dateLabel`, `state`), empty when none.
    Q_PROPERTY(QVariantMap foundingCard READ foundingCard NOTIFY sectionsChanged)

public:
    enum Roles {
        sectionRole = HubListModel::firstRowRole, // the section's title (QString)
        nameRole, // the skin's name, "???" for a secret (QString)
        familyLabelRole, // "collection" ... "seasonal" (QString)
        storyRole, // (QString)
        dateLabelRole, // "Mar 4, 2025", or empty (QString)
        stateRole, // "inProgress", "seasonalClosed", "equipped", "unlocked", "lockedVisible", "secret" (QString)
        fractionRole, // an in-progress card's share done, 0 to 1 (double)
        closedLineRole, // "returns in December", or empty (QString)
        progressLabelRole, // "2/3 apps", or empty (QString)
        ownedRole, // the skin can be tried on and worn (bool)
        accessibleNameRole, // what assistive technology reads for the card (QString)
        firstInSectionRole, // the first card its section lists, the founding coat left out (bool)
    };
    Q_ENUM(Roles)

    using Sections = std::vector<WardrobeSections::Section>;

    struct Services {
        AppCore::SkinCatalog catalog;
        std::shared_ptr<Store::SkinStateStore> skins;
        std::shared_ptr<Store::MissionStore> missions;
        std::shared_ptr<Store::IdentityStore> identity;
        // Told a newly worn skin's id once its write is stored (UI thread).
        std::function<void(const std::string&)> onEquip;
        // Stores a checked name; true when it is the companion's first naming; may throw. Called
        // off the UI thread.
        std::function<bool(const std::string&)> baptize;
        std::function<Support::Date()> now = [] { return Support::Date::now(); };
        Support::Calendar calendar = Support::Calendar::current();
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
    };

    static std::shared_ptr<WardrobeViewModel> create(Services services);

    // What assistive technology reads for a card: its name with what its state says about it
    // ("Tailor, Sew three coats, 2/3 apps"); a secret reads as "???".
    static QString accessibleName(const WardrobeSections::SkinCard& card);
    ~WardrobeViewModel() override;

    // Told the name after a first naming (UI thread); set after creation.
    std::function<void(const std::string&)> onFirstNaming;

    // Reads the identity row, the owned skins and the mission rows again and rebuilds; a try-on
    // stays.
    Q_INVOKABLE void reload();
    // Tries on an owned skin; nothing for one not owned.
    Q_INVOKABLE void tryOn(const QString& skinID);
    // Wears an owned skin: stored, then shown, the try-on cleared and `onEquip` told; the worn one
    // again only clears the try-on; a skin not owned changes nothing.
    Q_INVOKABLE void equip(const QString& skinID);
    // Names the companion with a checked name (trimmed; 1 to 24 characters); nothing otherwise.
    Q_INVOKABLE void rename(const QString& proposed);
    Q_INVOKABLE bool isOwned(const QString& skinID) const;

    HubListModel* skins() { return &list_; }
    const Sections& sections() const { return sections_; }
    QStringList sectionTitles() const;
    QVariantMap shownCounts() const;
    QString tryingOn() const { return QString::fromStdString(tryingOn_.value_or(std::string())); }
    void setTryingOn(const QString& skinID);
    QString equippedID() const { return QString::fromStdString(equippedID_); }
    QString displayedSkinID() const { return QString::fromStdString(tryingOn_.value_or(equippedID_)); }
    QString displayName() const;
    QString displayedSkinName() const;
    QString displayedSkinStory() const;
    bool tryingOnOther() const { return tryingOn_ && *tryingOn_ != equippedID_; }
    bool isUnnamed() const { return !ghostName_.has_value(); }
    const std::optional<std::string>& ghostName() const { return ghostName_; }
    QVariantMap foundingCard() const;

    // What a reload reads, on any thread: the identity row (none when it cannot be read), the
    // owned skins and mission rows (empty when they cannot), and the sections over them.
    struct Reading {
        std::optional<AppCore::GhostIdentityRow> identity;
        std::vector<AppCore::OwnedSkin> owned;
        Sections sections;
        std::string equippedID;
    };

Q_SIGNALS:
    void sectionsChanged();
    void tryingOnChanged();
    void equippedChanged();
    void displayedChanged();
    void nameChanged();

private:
    explicit WardrobeViewModel(Services services);
    static Reading read(const Services& services, const std::optional<std::string>& equippedFallback);
    void publish(Reading reading);
    void setTrying(std::optional<std::string> skinID);

    Services services_;
    Support::AsyncFlow flow_;
    Support::Generation readings_;
    Support::Generation namings_;
    HubListModel list_;
    Sections sections_;
    std::vector<AppCore::OwnedSkin> owned_;
    std::optional<std::string> tryingOn_;
    std::string equippedID_ = std::string(AppCore::SkinCatalog::commonSkinID);
    std::optional<std::string> ghostName_;
    bool loaded_ = false;
};

} // namespace CorvelleUI
