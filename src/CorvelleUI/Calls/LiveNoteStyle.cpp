#include "CorvelleUI/Calls/LiveNoteStyle.h"

#include "CorvelleUI/GhostTheme.h"

namespace CorvelleUI {

LiveNoteStyle LiveNoteStyle::panel()
{
    static const LiveNoteStyle style { GhostTheme::shade(GhostTheme::ink(), 0.5), GhostTheme::ink(),
        GhostTheme::shade(GhostTheme::ink(), 0.35), GhostTheme::shade(GhostTheme::accent(), 0.8), 13, 10.5 };
    return style;
}

} // namespace CorvelleUI
