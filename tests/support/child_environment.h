// The environment of a child process, for CreateProcessW with
// CREATE_UNICODE_ENVIRONMENT: this process's own, without the named variables, with
// the given "NAME=value" entries added.
#pragma once

#include <string>
#include <vector>

std::vector<wchar_t> childEnvironment(const std::vector<std::wstring>& without, const std::vector<std::wstring>& with);
