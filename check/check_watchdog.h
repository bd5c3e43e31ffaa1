// A bound on every step: the main thread arms the watchdog with the step it starts
// and how long that may take; a step still running at its deadline is reported and
// the process ends with `stepHung`, so the check never hangs on a runtime or
// driver that stops answering.
#pragma once

namespace check {

void startWatchdog();
// `step` must outlive the step (a literal).
void armWatchdog(const char* step, unsigned seconds);
void disarmWatchdog();

} // namespace check
