#include "CorvelleUI/Panels/AskOfferPolicy.h"

namespace CorvelleUI {

bool AskOfferPolicy::consume(bool openQuestion, std::int64_t token)
{
    if (!openQuestion || token <= consumedToken) {
        return false;
    }
    consumedToken = token;
    return true;
}

} // namespace CorvelleUI
