#include "app/console.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace venbrook::start {

#ifdef _WIN32
namespace {

bool usable(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace
#endif

ParentConsole::ParentConsole()
{
#ifdef _WIN32
    const bool out = usable(STD_OUTPUT_HANDLE);
    const bool err = usable(STD_ERROR_HANDLE);
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    m_attached = true;
    if (!out)
        std::freopen("CONOUT$", "w", stdout);
    if (!err)
        std::freopen("CONOUT$", "w", stderr);
#endif
}

ParentConsole::~ParentConsole()
{
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef _WIN32
    // Attached, this program would end with the console's window; a bar
    // that keeps running must not.
    if (m_attached)
        FreeConsole();
#endif
}

} // namespace venbrook::start
