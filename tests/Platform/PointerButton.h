#pragma once

namespace PlatformTests {

// An XTest left button held down and let go separately (a drag is a press, moves with
// GhostX11::movePointer, and a release), from a display connection of the test's own.
void pressLeftButton();
void releaseLeftButton();

} // namespace PlatformTests
