#include "CallPipeline/CallSpeaker.h"

namespace CallPipeline {

std::string_view label(CallSpeaker speaker)
{
    return speaker == CallSpeaker::you ? "You" : "Them";
}

} // namespace CallPipeline
