#include "CorvelleUI/Library/NotepadContentTokens.h"

#include "CorvelleUI/GhostTheme.h"

namespace CorvelleUI {

namespace {

// The system font at `pixels`, in `weight`. The design's rounded face is the plain one here.
QFont systemFont(double pixels, QFont::Weight weight)
{
    QFont font(GhostTheme::fontFamily());
    font.setPointSizeF(GhostTheme::points(pixels));
    font.setWeight(weight);
    return font;
}

} // namespace

NotepadContentTokens NotepadContentTokens::standard()
{
    const QColor ink = GhostTheme::ink();
    const QColor softInk = GhostTheme::shade(ink, 0.55);
    NotepadContentTokens tokens;
    tokens.headerAlignment = Qt::AlignVCenter;
    tokens.headerSpacing = 8;
    tokens.headerGap = 10;
    tokens.footerGap = 0;
    tokens.kickerColor = softInk;
    tokens.titleFont = systemFont(13, QFont::DemiBold);
    tokens.titleColor = ink;
    tokens.closeFont = systemFont(11, QFont::DemiBold);
    tokens.closeColor = softInk;
    tokens.closeHit = 20;
    tokens.editorFont = systemFont(13, QFont::Normal);
    tokens.editorColor = ink;
    tokens.editorBackground = QColor(Qt::transparent);
    return tokens;
}

NotepadContentTokens NotepadContentTokens::panel(const HubPalette& palette)
{
    NotepadContentTokens tokens;
    tokens.headerAlignment = Qt::AlignTop;
    tokens.headerSpacing = 10;
    tokens.headerGap = 12;
    tokens.footerGap = 14;
    tokens.kickerColor = palette.textSecondary;
    tokens.titleFont = systemFont(15, QFont::DemiBold);
    tokens.titleColor = palette.textPrimary;
    tokens.closeFont = systemFont(12, QFont::DemiBold);
    tokens.closeColor = palette.textSecondary;
    tokens.closeHit = 22;
    tokens.editorFont = systemFont(14, QFont::Normal);
    tokens.editorColor = palette.textBody;
    tokens.editorBackground = palette.cardFill;
    return tokens;
}

NotepadTokens::NotepadTokens(QObject* parent)
    : QObject(parent)
{
}

} // namespace CorvelleUI
