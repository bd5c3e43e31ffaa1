// The details of a failed GL start-up step, which its box does not show: the
// library's box names the step, but the system's reason is lost when the process
// ends. While the box waits, or once vrInit has thrown the box's text, the check
// repeats the GL window's steps with the same GL code in the same process, on the
// library's own window where it has one, and reports the step that fails with the
// system's error text.
#pragma once

#include <string>

namespace check {

// Whether a start-up box is one of the GL window's steps.
bool isGlWindowBox(const std::string& text);

// "GL start-up details: ..." on the calling thread, which must have no GL context.
void reportGlFailureDetails();

} // namespace check
