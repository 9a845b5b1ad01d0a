#include "CorvelleUI/Missions/MissionsViewModel.h"

#include <QVariantMap>

#include "CharacterKit/MissionEngine.h"

namespace CorvelleUI {

namespace {

    QList<QByteArray> missionsModelRoleNames()
    {
        return { "trail", "trailTitle", "isSideQuest", "title", "detail", "progressLabel", "ringFraction", "complete",
            "completedLabel", "pinned", "hasReward", "rewardSkinID", "rewardName", "rewardEarned", "firstInTrail",
            "lastInTrail", "accessibleLabel" };
    }

    QString missionsModelText(const std::optional<std::string>& text)
    {
        return text ? QString::fromStdString(*text) : QString();
    }

    using Sections = std::vector<MissionBoard::TrailSection>;

} // namespace

std::shared_ptr<MissionsViewModel> MissionsViewModel::create(Services services)
{
    std::shared_ptr<MissionsViewModel> model(new MissionsViewModel(std::move(services)));
    model->reload();
    return model;
}

MissionsViewModel::MissionsViewModel(Services services)
    : services_(std::move(services))
    , flow_(services_.executor, services_.mainQueue)
    , list_(missionsModelRoleNames())
{
}

MissionsViewModel::~MissionsViewModel() = default;

Sections MissionsViewModel::build(
    Store::MissionStore& store, const MissionBoard::SkinNames& skinNames, const Support::Calendar& calendar)
{
    // A private engine over the same store pairs each catalogue mission with its row; it logs
    // nothing and unlocks nothing.
    std::shared_ptr<Store::MissionStore> unowned(&store, [](Store::MissionStore*) {});
    const CharacterKit::MissionEngine engine(
        unowned, nullptr, nullptr, [] { return Support::Date::now(); }, calendar);
    return MissionBoard::sections(engine.snapshot(), skinNames, calendar);
}

void MissionsViewModel::reload()
{
    flow_.runLatest(
        shared_from_this(), &MissionsViewModel::rebuilds_,
        [store = services_.missions, names = services_.skinNames, calendar = services_.calendar](std::stop_token) {
            return build(*store, names, calendar);
        },
        [](MissionsViewModel& self, Sections sections) { self.publish(std::move(sections)); });
}

void MissionsViewModel::pin(const QString& missionID)
{
    const auto id = missionID.toStdString();
    if (!CharacterKit::MissionEngine::catalogByID().contains(id))
        return;
    flow_.runLatest(
        shared_from_this(), &MissionsViewModel::rebuilds_,
        [store = services_.missions, names = services_.skinNames, calendar = services_.calendar, id](
            std::stop_token) -> std::optional<Sections> {
            std::optional<std::vector<AppCore::MissionRow>> rows;
            try {
                rows = store->missions();
            } catch (const std::exception&) {
                rows.reset();
            }
            if (rows) {
                const auto row = std::find_if(
                    rows->begin(), rows->end(), [&](const AppCore::MissionRow& each) { return each.mID == id; });
                if (row != rows->end() && row->completedAt)
                    return std::nullopt;
                if (row == rows->end()) {
                    try {
                        store->saveMission(AppCore::MissionRow { id, 0, std::nullopt, std::nullopt, false });
                    } catch (const std::exception&) {
                        // The pin below then finds no row; the rebuild shows the store as it is.
                    }
                }
            }
            try {
                store->pinMission(id);
            } catch (const std::exception&) {
                // Ignored: the rebuild shows the rows as the store has them.
            }
            return build(*store, names, calendar);
        },
        [](MissionsViewModel& self, std::optional<Sections> sections) {
            if (sections)
                self.publish(std::move(*sections));
        });
}

void MissionsViewModel::unpin()
{
    flow_.runLatest(
        shared_from_this(), &MissionsViewModel::rebuilds_,
        [store = services_.missions, names = services_.skinNames, calendar = services_.calendar](std::stop_token) {
            try {
                store->pinMission(std::nullopt);
            } catch (const std::exception&) {
                // Ignored: the rebuild shows the rows as the store has them.
            }
            return build(*store, names, calendar);
        },
        [](MissionsViewModel& self, Sections sections) { self.publish(std::move(sections)); });
}

void MissionsViewModel::publish(Sections sections)
{
    ++publishedRebuilds_;
    if (sections == sections_)
        return;
    sections_ = std::move(sections);
    QList<HubListRow> rows;
    for (const auto& section : sections_) {
        for (std::size_t index = 0; index < section.missions.size(); ++index) {
            const auto& item = section.missions[index];
            rows.append(HubListRow { QString::fromStdString(item.id),
                { QString::fromStdString(section.id), QString::fromStdString(section.title), section.isSideQuest,
                    QString::fromStdString(item.title), QString::fromStdString(item.detail),
                    missionsModelText(item.progressLabel), item.ringFraction, item.completedLabel.has_value(),
                    missionsModelText(item.completedLabel), item.pinned, item.reward.has_value(),
                    item.reward ? QString::fromStdString(item.reward->skinID) : QString(),
                    item.reward ? QString::fromStdString(item.reward->name) : QString(),
                    item.reward && item.reward->earned, index == 0, index + 1 == section.missions.size(),
                    QString::fromStdString(MissionBoard::accessibleLabel(item)) } });
        }
    }
    list_.setRows(std::move(rows));
    Q_EMIT sectionsChanged();
}

QVariantList MissionsViewModel::trailList() const
{
    QVariantList trails;
    for (const auto& section : sections_) {
        trails.append(QVariantMap { { QStringLiteral("id"), QString::fromStdString(section.id) },
            { QStringLiteral("title"), QString::fromStdString(section.title) },
            { QStringLiteral("isSideQuest"), section.isSideQuest } });
    }
    return trails;
}

} // namespace CorvelleUI
