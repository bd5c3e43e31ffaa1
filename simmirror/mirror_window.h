// The mirror window of a simulated runtime: what a developer with no headset to look
// into sees of the frames a host's library commits. A runtime opens one for a session
// in a process that has not driven the simulation, offers it the committed images of
// each frame, and closes it with the session. The window belongs to a thread of its
// own that never takes the runtime's lock, so the runtime may open, feed and close it
// while it holds that lock; it never activates and never takes the focus.
#pragma once

#include "simmirror/mirror_picture.h"

namespace simmirror {

struct Mirror;

// Whether the environment leaves the mirror on: ZARNIK_SIM_MIRROR=0 turns it off.
bool mirrorWanted();

// A mirror window with this title, shown at the first picture; null when none could
// be made.
Mirror* openMirror(const wchar_t* title);

// Whether a picture offered now would be shown: at most 20 a second, and none once
// the user has closed the window. A runtime reads its images back only then.
bool mirrorDue(const Mirror* mirror);

// The runtime's part of a picture, when it is due: it fills the two eyes' regions
// (their storage kept from one picture to the next), and hands them over; the
// mirror's thread scales them and shows them.
EyeRegion* regionsToFill(Mirror* mirror);
void showRegions(Mirror* mirror);

// Destroys the window and joins its thread. Null is no mirror.
void closeMirror(Mirror* mirror);

} // namespace simmirror
