/*
 * Defines the order of archive names that both the sorted index and its lookups rely on.
 */
#include "mur/FileNode.h"

namespace mur {

namespace {
uint32_t Fold(wchar_t unit) {
    const uint32_t u = static_cast<uint16_t>(unit);
    return (u >= L'A' && u <= L'Z') ? u + (L'a' - L'A') : u;
}
} // namespace

int CompareArchiveNames(const std::wstring& a, const std::wstring& b) {
    const size_t na = a.size(), nb = b.size();
    for (size_t i = 0;; ++i) {
        // A finished name supplies 0, which is below every other unit, so "ab" sorts before "abc".
        const uint32_t ua = i < na ? Fold(a[i]) : 0;
        const uint32_t ub = i < nb ? Fold(b[i]) : 0;
        if (ua != ub)
            return ua < ub ? -1 : 1;
        if (ua == 0)
            return 0;
    }
}

} // namespace mur
