#include "CorvelleUI/Calls/CallsPageSection.h"
