// Text between the system's UTF-16 and the reports' UTF-8, and the system's own
// text for an error code: for the diagnoses the live check writes.
#pragma once

#include <string>

std::string utf8(const std::wstring& text);
std::wstring widen(const std::string& utf8Text);

// The system's own text for an error code (FormatMessage) on one line, with its
// number: "The system cannot find the file specified. (system error 2)".
std::string systemErrorText(unsigned long code);
