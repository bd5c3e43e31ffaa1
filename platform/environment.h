// The one way the library and its programs read the process's environment: through
// the system, as the variable is at the call. The C runtime's getenv reads a copy
// it took when it started, which misses what the process sets later (a host or a
// test setting ZARNIK_VR_RUNTIME between one vrInit and the next), so the library
// reads each variable anew when it needs it, at vrInit or in the runtime search.
#pragma once

enum class EnvironmentValue {
    unset,
    set,     // the value, perhaps empty, is in the buffer
    tooLong, // the value does not fit in the buffer (it holds size characters or more); the buffer holds ""
};

// `size` characters of buffer, the terminator's included; at least 1.
EnvironmentValue readEnvironmentVariable(const char* name, char* value, unsigned long size);
EnvironmentValue readEnvironmentVariable(const wchar_t* name, wchar_t* value, unsigned long size);
