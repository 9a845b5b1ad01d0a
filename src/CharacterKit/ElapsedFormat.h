#pragma once

#include <cstdint>
#include <string>

namespace CharacterKit {

// The elapsed-time text of the recording clock and the live-call views.
namespace ElapsedFormat {

// "m:ss" below an hour (65 gives "1:05"), "h:mm:ss" from an hour on (3723 gives "1:02:03");
// a negative input reads as 0. Hours are not limited.
std::string clock(std::int64_t seconds);

} // namespace ElapsedFormat

} // namespace CharacterKit
