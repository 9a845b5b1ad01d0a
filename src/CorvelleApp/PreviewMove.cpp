#include "CorvelleApp/PreviewMove.h"

namespace CorvelleApp {

std::string toString(PreviewMove move)
{
    switch (move) {
    case PreviewMove::wave:
        return "wave";
    case PreviewMove::stretch:
        return "stretch";
    case PreviewMove::sigh:
        return "sigh";
    case PreviewMove::yawn:
        return "yawn";
    case PreviewMove::happyWake:
        return "happyWake";
    case PreviewMove::bigHappyWake:
        return "bigHappyWake";
    case PreviewMove::deliverPop:
        return "deliverPop";
    case PreviewMove::holdListening:
        return "holdListening";
    case PreviewMove::holdThinking:
        return "holdThinking";
    case PreviewMove::holdNap:
        return "holdNap";
    case PreviewMove::holdSleep:
        return "holdSleep";
    case PreviewMove::holdMuted:
        return "holdMuted";
    case PreviewMove::pendingGlow:
        return "pendingGlow";
    }
    return {};
}

std::optional<PreviewMove> previewMoveFromString(std::string_view text)
{
    for (const auto move : allPreviewMoves) {
        if (toString(move) == text) {
            return move;
        }
    }
    return std::nullopt;
}

} // namespace CorvelleApp
