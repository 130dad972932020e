#pragma once

#include <string>

namespace Nollen {

// Whether a relative path could leave the game folder: a ':' (a drive or a stream), or a
// component that Windows takes for a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9 in any case,
// also with an extension or trailing dots or spaces, as NUL.txt or "aux .png"). Components are
// separated by '/' or '\'.
bool LeavesGameFolder(const std::wstring& path);

} // namespace Nollen
