#include "CorvelleUI/Room/RoomDeck.h"

#include <utility>

namespace CorvelleUI {

void RoomDeck::publishLabels(const RoomSnapshot& snapshot, std::string moodLabel)
{
    if (moodLabel != moodLabel_ || snapshot.adoptedLabel != adoptedLabel_) {
        moodLabel_ = std::move(moodLabel);
        adoptedLabel_ = snapshot.adoptedLabel;
        Q_EMIT labelsChanged();
    }
}

void RoomDeck::publishCards(const RoomSnapshot& snapshot)
{
    if (snapshot.week != week_ || snapshot.receiptLine != receiptLine_) {
        week_ = snapshot.week;
        receiptLine_ = snapshot.receiptLine;
        Q_EMIT weekChanged();
    }
    if (snapshot.missionCard != missionCard_) {
        missionCard_ = snapshot.missionCard;
        Q_EMIT missionCardChanged();
    }
    if (snapshot.wardrobeCard != wardrobeCard_) {
        wardrobeCard_ = snapshot.wardrobeCard;
        Q_EMIT wardrobeCardChanged();
    }
}

} // namespace CorvelleUI
