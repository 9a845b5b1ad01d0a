#include "AppCore/Permissions.h"

namespace AppCore {

std::string_view toString(Permissions::Kind kind)
{
    switch (kind) {
    case Permissions::Kind::microphone:
        return "mic";
    case Permissions::Kind::screen:
        return "screen";
    case Permissions::Kind::accessibility:
        return "accessibility";
    }
    return "mic";
}

} // namespace AppCore
