/*
 * Walks the top-level windows until one matches the process, is visible and has the dialog class
 * and any wanted caption. The callback fills a search record that it reaches through the
 * enumeration's parameter.
 */
#include "hostkit/message_boxes.h"

#include <cstring>

namespace hostkit {

namespace {

struct BoxSearch {
    DWORD processId;
    const char* caption;
    ShownBox found;
};

BOOL CALLBACK matchBox(HWND window, LPARAM parameter)
{
    BoxSearch& search = *reinterpret_cast<BoxSearch*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // TRUE moves the enumeration on to the next window; the FALSE at the end stops it at the first
    // match.
    if (processId != search.processId || !IsWindowVisible(window))
        return TRUE;
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    char caption[256] = {};
    GetWindowTextA(window, caption, sizeof caption);
    if (lstrcmpA(className, "#32770") != 0 || (search.caption && std::strcmp(search.caption, caption) != 0))
        return TRUE;
    char text[4096] = {};
    GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
    search.found = {window, caption, text};
    return FALSE;
}

} // namespace

ShownBox findMessageBox(DWORD processId, const char* caption)
{
    BoxSearch search = {processId, caption, {}};
    EnumWindows(matchBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void pressOk(HWND box)
{
    // Has the form of the notification a clicked OK button sends to its dialog.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

} // namespace hostkit
