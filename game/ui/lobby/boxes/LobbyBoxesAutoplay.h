// The autopilot's hand in the lobby's boxes: it opens every box that is ready and takes what the
// opened-box panel shows, with real taps through the input path, before the autopilot plays. It
// spends no advertisements on boxes (a rewarded ad runs for many seconds) and waits while one is shown.
#pragma once

namespace Tarsel::LobbyBoxes
{
/// One frame of the autopilot in the lobby. True while it is busy with the boxes (a tap under way, a
/// box to open or a pop-up to close); false when nothing is left to do.
bool AutoplayStep();
/// Forgets a tap under way (a new lobby).
void ResetAutoplay();
} // namespace Tarsel::LobbyBoxes
