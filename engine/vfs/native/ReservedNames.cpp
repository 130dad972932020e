/*
 * Decides whether Windows would take a relative path for something outside the game folder. A ':'
 * anywhere settles it; otherwise LeavesGameFolder cuts the path at both kinds of slash and
 * NamesDevice trims each component and compares it through Is. The pieces are pointer ranges into
 * the path itself, so nothing is copied.
 */
#include "native/ReservedNames.h"

#include <algorithm>

namespace Nollen {

namespace {

wchar_t Upper(wchar_t unit) {
    return (unit >= L'a' && unit <= L'z') ? unit - (L'a' - L'A') : unit;
}

// Only the path's side is folded, so name must be given in upper case.
bool Is(const wchar_t* begin, const wchar_t* end, const wchar_t* name) {
    for (; begin != end && *name; ++begin, ++name)
        if (Upper(*begin) != *name)
            return false;
    return begin == end && !*name;
}

// Windows looks at the part before the first '.', without trailing spaces.
bool NamesDevice(const wchar_t* begin, const wchar_t* end) {
    end = std::find(begin, end, L'.');
    while (end != begin && end[-1] == L' ')
        --end;
    if (end - begin == 3)
        return Is(begin, end, L"CON") || Is(begin, end, L"PRN") || Is(begin, end, L"AUX") ||
               Is(begin, end, L"NUL");
    if (end - begin != 4 || !(Is(begin, end - 1, L"COM") || Is(begin, end - 1, L"LPT")))
        return false;
    const wchar_t digit = end[-1];
    // Superscript one to three count as digits too.
    return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
           digit == L'\u00B3';
}

} // namespace

bool LeavesGameFolder(const std::wstring& path) {
    if (path.find(L':') != std::wstring::npos)
        return true;
    const wchar_t* const last = path.data() + path.size();
    // For "logs/com3.txt" the component "logs" passes, then "com3.txt" is cut to "com3" and
    // refused. A trailing slash leaves an empty last component, which matches no device.
    for (const wchar_t* begin = path.data(); begin <= last;) {
        const wchar_t* end =
            std::find_if(begin, last, [](wchar_t u) { return u == L'/' || u == L'\\'; });
        if (NamesDevice(begin, end))
            return true;
        begin = end + 1;
    }
    return false;
}

} // namespace Nollen
