#pragma once

#include <d3d9.h>

namespace d3d9 {

// The formats the adapter is asked about, in the order they are listed.
constexpr int CandidateFormatCount = 56;
D3DFORMAT CandidateFormat(int index);

// The constant texts of the device manager; they need no device, so the manager that layer
// modules keep answers with them while there is no Direct3D frame buffer.
// The format constant's name without its prefix; "UNKNOWN" for 0, "" for a format without one.
const wchar_t* FormatName(D3DFORMAT format);
// The message of a Direct3D or D3DX result; "未知のエラー。" for any other.
const wchar_t* ErrorText(HRESULT code);

} // namespace d3d9
