#include "CorvelleUI/Calls/CallsSection.h"
