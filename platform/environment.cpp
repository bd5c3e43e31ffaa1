#include "platform/environment.h"

#include <windows.h>

namespace {

// A set but empty variable also answers 0, and leaves the error code as it was:
// only ERROR_ENVVAR_NOT_FOUND tells an unset one.
template <typename Char, typename Get>
EnvironmentValue readWith(Get get, const Char* name, Char* value, DWORD size)
{
    SetLastError(ERROR_SUCCESS);
    const DWORD length = get(name, value, size);
    if (length >= size) {
        value[0] = 0;
        return EnvironmentValue::tooLong;
    }
    if (length == 0) {
        value[0] = 0;
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? EnvironmentValue::unset : EnvironmentValue::set;
    }
    return EnvironmentValue::set;
}

} // namespace

EnvironmentValue readEnvironmentVariable(const char* name, char* value, unsigned long size)
{
    return readWith(GetEnvironmentVariableA, name, value, size);
}

EnvironmentValue readEnvironmentVariable(const wchar_t* name, wchar_t* value, unsigned long size)
{
    return readWith(GetEnvironmentVariableW, name, value, size);
}
