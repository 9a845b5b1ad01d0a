#include "CorvelleUI/Room/RoomCeremonies.h"

#include <utility>

#include "CharacterKit/CeremonyDirector.h"
#include "CorvelleUI/Room/RoomLabels.h"
#include "CorvelleUI/Room/SkinStyles.h"
#include "Support/Log.h"

namespace CorvelleUI {

RoomCeremonies::RoomCeremonies(
    std::shared_ptr<CharacterKit::CeremonyDirector> director, std::shared_ptr<SkinStyles> styles, QObject* parent)
    : QObject(parent)
    , director_(std::move(director))
    , styles_(std::move(styles))
{
}

void RoomCeremonies::refreshAwaySummaries()
{
    if (playing_ || !director_) {
        return;
    }
    const auto pending = director_->pendingCeremonies();
    if (!pending) {
        return;
    }
    const auto& [play, summarize] = *pending;
    const RoomPlayingCeremony playing { .id = play.id, .cerID = play.cerID, .payload = play.payload };
    setPlaying(playing);
    if (!summarize.empty()) {
        std::vector<std::string> lines;
        for (const auto& ceremony : summarize) {
            lines.push_back(RoomLabels::awayLine(ceremony));
        }
        setAwaySummaries(std::move(lines));
        for (const auto& ceremony : summarize) {
            director_->markPlayed(ceremony.id);
        }
    }
    if (const auto take = RoomLabels::takeFor(playing); take && onCeremonyTake) {
        onCeremonyTake(*take);
    }
}

void RoomCeremonies::ceremonyFinished()
{
    if (!playing_) {
        return;
    }
    if (director_) {
        director_->markPlayed(playing_->id);
    }
    setPlaying(std::nullopt);
    refreshAwaySummaries();
}

std::optional<std::string> RoomCeremonies::coatSkinID() const
{
    if (playing_ && playing_->payload) {
        const auto kind = playing_->kind();
        if (kind == CharacterKit::CeremonyID::founding || kind == CharacterKit::CeremonyID::skinUnlock) {
            return *playing_->payload;
        }
    }
    return std::nullopt;
}

void RoomCeremonies::setPlaying(std::optional<RoomPlayingCeremony> playing)
{
    if (playing == playing_) {
        return;
    }
    const auto coatBefore = coatSkinID();
    if (playing) {
        Support::Log::info("Corvelle room: ceremony playing id={} cer={}", playing->id, playing->cerID);
    } else if (playing_) {
        Support::Log::info("Corvelle room: ceremony finished id={}", playing_->id);
    }
    playing_ = std::move(playing);
    Q_EMIT playingCeremonyChanged();
    if (coatSkinID() != coatBefore) {
        Q_EMIT coatSkinChanged();
    }
}

void RoomCeremonies::setAwaySummaries(std::vector<std::string> lines)
{
    if (lines == awaySummaries_) {
        return;
    }
    awaySummaries_ = std::move(lines);
    Q_EMIT awaySummariesChanged();
}

QString RoomCeremonies::ceremonySkinName() const
{
    if (!playing_ || !playing_->payload || !styles_) {
        return {};
    }
    const auto skin = styles_->catalog().skin(*playing_->payload);
    return skin ? QString::fromStdString(skin->name) : QString();
}

QStringList RoomCeremonies::awaySummariesValue() const
{
    QStringList lines;
    for (const auto& line : awaySummaries_) {
        lines.append(QString::fromStdString(line));
    }
    return lines;
}

} // namespace CorvelleUI
