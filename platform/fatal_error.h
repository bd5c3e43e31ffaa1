// The one way the system reports a start-up failure it cannot continue from: a
// modal error box with no owner, then the whole process exits with status -1.
#pragma once

[[noreturn]] void fatalError(const char* message);
