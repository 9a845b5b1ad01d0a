#include "CorvelleUI/Missions/WardrobeViewModel.h"

#include "CorvelleUI/GhostName.h"
#include "Support/Log.h"

namespace CorvelleUI {

namespace {

    QList<QByteArray> wardrobeModelRoleNames()
    {
        return { "section", "name", "familyLabel", "story", "dateLabel", "state", "fraction", "closedLine",
            "progressLabel", "owned", "accessibleName", "firstInSection" };
    }

    QString wardrobeStateName(WardrobeSections::CardState state)
    {
        using State = WardrobeSections::CardState;
        switch (state) {
        case State::inProgress:
            return QStringLiteral("inProgress");
        case State::seasonalClosed:
            return QStringLiteral("seasonalClosed");
        case State::equipped:
            return QStringLiteral("equipped");
        case State::unlocked:
            return QStringLiteral("unlocked");
        case State::lockedVisible:
            return QStringLiteral("lockedVisible");
        case State::secret:
            return QStringLiteral("secret");
        case State::hidden:
            break;
        }
        return QStringLiteral("hidden");
    }

    QString wardrobeText(const std::optional<std::string>& text)
    {
        return text ? QString::fromStdString(*text) : QString();
    }

    // What an equip's write came to, and the reading after it.
    struct WardrobeEquipResult {
        std::optional<std::string> failure;
        WardrobeViewModel::Reading reading;
    };

    // What a naming came to.
    struct WardrobeNamingResult {
        bool stored = false;
        bool first = false;
    };

} // namespace

std::shared_ptr<WardrobeViewModel> WardrobeViewModel::create(Services services)
{
    std::shared_ptr<WardrobeViewModel> model(new WardrobeViewModel(std::move(services)));
    model->reload();
    return model;
}

WardrobeViewModel::WardrobeViewModel(Services services)
    : services_(std::move(services))
    , flow_(services_.executor, services_.mainQueue)
    , list_(wardrobeModelRoleNames())
{
}

WardrobeViewModel::~WardrobeViewModel() = default;

WardrobeViewModel::Reading WardrobeViewModel::read(
    const Services& services, const std::optional<std::string>& equippedFallback)
{
    Reading reading;
    if (services.identity) {
        try {
            reading.identity = services.identity->loadIdentity();
        } catch (const std::exception&) {
            reading.identity.reset();
        }
    }
    if (services.skins) {
        try {
            reading.owned = services.skins->ownedSkins();
        } catch (const std::exception&) {
            reading.owned.clear();
        }
    }
    std::vector<AppCore::MissionRow> rows;
    if (services.missions) {
        try {
            rows = services.missions->missions();
        } catch (const std::exception&) {
            rows.clear();
        }
    }
    reading.equippedID = reading.identity ? reading.identity->equippedSkinID
                                          : equippedFallback.value_or(std::string(AppCore::SkinCatalog::commonSkinID));
    const auto now = services.now ? services.now() : Support::Date::now();
    reading.sections
        = WardrobeSections::build(services.catalog, reading.owned, rows, reading.equippedID, now, services.calendar);
    return reading;
}

void WardrobeViewModel::reload()
{
    flow_.runLatest(
        shared_from_this(), &WardrobeViewModel::readings_,
        [services = services_, equipped = equippedID_](std::stop_token) { return read(services, equipped); },
        [](WardrobeViewModel& self, Reading reading) { self.publish(std::move(reading)); });
}

void WardrobeViewModel::publish(Reading reading)
{
    owned_ = std::move(reading.owned);
    if (reading.identity || !loaded_) {
        if (reading.equippedID != equippedID_) {
            equippedID_ = reading.equippedID;
            Q_EMIT equippedChanged();
            Q_EMIT displayedChanged();
        }
        const auto name = reading.identity ? reading.identity->name : ghostName_;
        if (name != ghostName_) {
            ghostName_ = name;
            Q_EMIT nameChanged();
        }
    }
    loaded_ = true;
    if (reading.sections == sections_)
        return;
    sections_ = std::move(reading.sections);
    const auto founding = foundingCard().value(QStringLiteral("id")).toString().toStdString();
    QList<HubListRow> rows;
    for (const auto& section : sections_) {
        bool firstListed = true;
        for (const auto& card : section.cards) {
            const bool listed = card.id != founding;
            const bool first = listed && firstListed;
            firstListed = firstListed && !listed;
            rows.append(HubListRow { QString::fromStdString(card.id),
                { QString::fromStdString(section.title), QString::fromStdString(card.name),
                    QString::fromStdString(card.familyLabel), QString::fromStdString(card.story),
                    wardrobeText(card.dateLabel), wardrobeStateName(card.state), card.fraction,
                    QString::fromStdString(card.closedLine), wardrobeText(card.progressLabel),
                    card.state == WardrobeSections::CardState::equipped
                        || card.state == WardrobeSections::CardState::unlocked,
                    accessibleName(card), first } });
        }
    }
    list_.setRows(std::move(rows));
    Q_EMIT sectionsChanged();
}

QString WardrobeViewModel::accessibleName(const WardrobeSections::SkinCard& card)
{
    using State = WardrobeSections::CardState;
    const auto name = QString::fromStdString(card.name);
    const auto story = QString::fromStdString(card.story);
    const auto date = wardrobeText(card.dateLabel);
    const auto progress = wardrobeText(card.progressLabel);
    switch (card.state) {
    case State::equipped:
        return name + QStringLiteral(", on him now — ") + story;
    case State::unlocked:
        return name + QStringLiteral(", ") + story + (date.isEmpty() ? QString() : QStringLiteral(", unlocked ") + date);
    case State::inProgress:
        return name + QStringLiteral(", ") + story + (progress.isEmpty() ? QString() : QStringLiteral(", ") + progress);
    case State::seasonalClosed:
        return name + QStringLiteral(", ") + QString::fromStdString(card.closedLine);
    case State::lockedVisible:
        return name + QStringLiteral(", ") + story;
    case State::secret:
        return QStringLiteral("???");
    case State::hidden:
        break;
    }
    return name;
}

bool WardrobeViewModel::isOwned(const QString& skinID) const
{
    return WardrobeSections::isOwned(services_.catalog, owned_, skinID.toStdString());
}

void WardrobeViewModel::setTrying(std::optional<std::string> skinID)
{
    if (skinID == tryingOn_)
        return;
    const auto displayedBefore = displayedSkinID();
    tryingOn_ = std::move(skinID);
    Q_EMIT tryingOnChanged();
    if (displayedSkinID() != displayedBefore)
        Q_EMIT displayedChanged();
}

void WardrobeViewModel::setTryingOn(const QString& skinID)
{
    setTrying(skinID.isEmpty() ? std::nullopt : std::optional(skinID.toStdString()));
}

void WardrobeViewModel::tryOn(const QString& skinID)
{
    if (isOwned(skinID))
        setTrying(skinID.toStdString());
}

void WardrobeViewModel::equip(const QString& skinID)
{
    if (!isOwned(skinID))
        return;
    const auto id = skinID.toStdString();
    if (id == equippedID_) {
        setTrying(std::nullopt);
        return;
    }
    flow_.runLatest(
        shared_from_this(), &WardrobeViewModel::readings_,
        [services = services_, id, equipped = equippedID_](std::stop_token) {
            WardrobeEquipResult result;
            try {
                if (!services.identity)
                    throw std::runtime_error("no identity store");
                services.identity->saveIdentity([&](AppCore::GhostIdentityRow& row) { row.equippedSkinID = id; });
            } catch (const std::exception& error) {
                result.failure = error.what();
            }
            result.reading = read(services, result.failure ? equipped : id);
            return result;
        },
        [id](WardrobeViewModel& self, WardrobeEquipResult result) {
            if (result.failure) {
                // Not worn: the ghost keeps its coat and the skin stays tried on.
                Support::Log::error("Corvelle wardrobe: the skin could not be worn skin={} error={}", id, *result.failure);
                self.publish(std::move(result.reading));
                return;
            }
            self.publish(std::move(result.reading));
            self.setTrying(std::nullopt);
            if (self.services_.onEquip)
                self.services_.onEquip(id);
        });
}

void WardrobeViewModel::rename(const QString& proposed)
{
    if (!services_.baptize)
        return;
    const auto name = GhostName::validate(proposed.toStdString());
    if (!name)
        return;
    flow_.runLatest(
        shared_from_this(), &WardrobeViewModel::namings_,
        [baptize = services_.baptize, name = *name](std::stop_token) {
            WardrobeNamingResult result;
            try {
                result.first = baptize(name);
                result.stored = true;
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle wardrobe: the name could not be stored: {}", error.what());
            }
            return result;
        },
        [name = *name](WardrobeViewModel& self, WardrobeNamingResult result) {
            if (!result.stored)
                return;
            if (self.ghostName_ != name) {
                self.ghostName_ = name;
                Q_EMIT self.nameChanged();
            }
            if (result.first && self.onFirstNaming)
                self.onFirstNaming(name);
        });
}

QVariantMap WardrobeViewModel::shownCounts() const
{
    const auto founding = foundingCard().value(QStringLiteral("id")).toString().toStdString();
    QVariantMap counts;
    for (const auto& section : sections_) {
        const auto title = QString::fromStdString(section.title);
        int count = counts.value(title).toInt();
        for (const auto& card : section.cards)
            count += card.id != founding ? 1 : 0;
        counts.insert(title, count);
    }
    return counts;
}

QStringList WardrobeViewModel::sectionTitles() const
{
    QStringList titles;
    for (const auto& section : sections_)
        titles.append(QString::fromStdString(section.title));
    return titles;
}

QString WardrobeViewModel::displayName() const
{
    return QString::fromStdString(ghostName_.value_or(WardrobeSections::unnamedPlaceholder));
}

QString WardrobeViewModel::displayedSkinName() const
{
    const auto skin = services_.catalog.skin(tryingOn_.value_or(equippedID_));
    return skin ? QString::fromStdString(skin->name) : QString();
}

QString WardrobeViewModel::displayedSkinStory() const
{
    const auto skin = services_.catalog.skin(tryingOn_.value_or(equippedID_));
    return skin ? QString::fromStdString(skin->story) : QString();
}

QVariantMap WardrobeViewModel::foundingCard() const
{
    for (const auto& section : sections_) {
        for (const auto& card : section.cards) {
            if (card.familyLabel != "founding")
                continue;
            return { { QStringLiteral("id"), QString::fromStdString(card.id) },
                { QStringLiteral("name"), QString::fromStdString(card.name) },
                { QStringLiteral("story"), QString::fromStdString(card.story) },
                { QStringLiteral("dateLabel"), wardrobeText(card.dateLabel) },
                { QStringLiteral("state"), wardrobeStateName(card.state) } };
        }
    }
    return {};
}

} // namespace CorvelleUI
