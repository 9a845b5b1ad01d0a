#pragma once

namespace CorvelleUI {

// What a user declared the program is mainly for; it orders the first-run tour's steps. Kept
// free of Qt so that the profile's decoding can use it alone.
enum class OnboardingUseCase { dictation, calls, both };

} // namespace CorvelleUI
