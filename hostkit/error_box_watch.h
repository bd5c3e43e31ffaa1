// Under Xvfb nobody would ever press OK on the library's fatal error box, and the
// program would hang. A watch thread finds such a box of this process, prints
// its caption and text, and presses OK, so the library's exit goes ahead.
#pragma once

namespace hostkit {

// `program` prefixes the printed line ("zarnik_demo").
void startErrorBoxWatch(const char* program);

// Also told of each box, on the watch thread, before OK is pressed: the process
// ends right after OK, so this is the last chance to record the text.
void setErrorBoxListener(void (*listener)(const char* caption, const char* text));

} // namespace hostkit
