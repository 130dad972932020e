/*
 * Answers three lookups from constant tables: a format by its position, a format's name and a
 * result code's message. CandidateFormat indexes its table directly, while FormatName and
 * ErrorText search from the front and fall back to a fixed text. The tables are constant, so the
 * functions need no lock and no Direct3D object, and the strings they return are literals that
 * callers can keep and must not free.
 */
#include "direct3d/D3d9Texts.h"

#include <d3dx9.h>

namespace d3d9 {

namespace {

// One row of either format table; the name points to a literal, so a row owns nothing.
struct NamedFormat {
    D3DFORMAT format;
    const wchar_t* name;
};

// Builds the constant and its name from one token, so the two cannot drift apart: NAMED(A8) gives
// D3DFMT_A8 with the wide string "A8".
#define NAMED(f)                                                                                   \
    { D3DFMT_##f, L## #f }
// A row's position is the index CandidateFormat takes, so moving a row changes the order callers
// see. Adding or removing one needs CandidateFormatCount changed with it.
const NamedFormat Candidates[] = {
    NAMED(R5G6B5),      NAMED(X1R5G5B5),     NAMED(A1R5G5B5),      NAMED(A4R4G4B4),
    NAMED(R8G8B8),      NAMED(A8R8G8B8),     NAMED(X8R8G8B8),      NAMED(R3G3B2),
    NAMED(A8),          NAMED(A8R3G3B2),     NAMED(X4R4G4B4),      NAMED(A2B10G10R10),
    NAMED(A2R10G10B10), NAMED(A16B16G16R16), NAMED(A8P8),          NAMED(P8),
    NAMED(L8),          NAMED(L16),          NAMED(A8L8),          NAMED(A4L4),
    NAMED(V8U8),        NAMED(Q8W8V8U8),     NAMED(V16U16),        NAMED(Q16W16V16U16),
    NAMED(CxV8U8),      NAMED(L6V5U5),       NAMED(X8L8V8U8),      NAMED(A2W10V10U10),
    NAMED(G8R8_G8B8),   NAMED(R8G8_B8G8),    NAMED(DXT5),          NAMED(DXT4),
    NAMED(DXT3),        NAMED(DXT2),         NAMED(DXT1),          NAMED(UYVY),
    NAMED(YUY2),        NAMED(D16_LOCKABLE), NAMED(D32),           NAMED(D15S1),
    NAMED(D24S8),       NAMED(D24X8),        NAMED(D24X4S4),       NAMED(D32F_LOCKABLE),
    NAMED(D24FS8),      NAMED(D16),          NAMED(VERTEXDATA),    NAMED(INDEX16),
    NAMED(INDEX32),     NAMED(R16F),         NAMED(G16R16F),       NAMED(A16B16G16R16F),
    NAMED(R32F),        NAMED(G32R32F),      NAMED(A32B32G32R32F), NAMED(G16R16),
};
// Named, though the adapter is not asked about them.
const NamedFormat Others[] = {NAMED(A8B8G8R8), NAMED(X8B8G8R8)};
#undef NAMED

// CandidateFormat checks its index against the count and not the array: a count above the 56 rows
// would let it read past the end, and one below would hide the last rows.
static_assert(sizeof Candidates / sizeof Candidates[0] == CandidateFormatCount,
              "the candidate list");

struct ErrorMessage {
    HRESULT code;
    const wchar_t* text;
};

// Searched by code from the top, so the first row would win if two constants had the same value.
// D3D_OK, which is 0, is the only success code listed.
const ErrorMessage Errors[] = {
    {D3D_OK, L"エラーは発生していない。"},
    {E_FAIL, L"Direct3D サブシステム内で原因不明のエラーが発生した。"},
    {E_OUTOFMEMORY,
     L"Direct3D が呼び出しを完了するための十分なメモリを割り当てることができなかった。"},
    {E_INVALIDARG, L"無効なパラメータが戻ってくる関数に渡された。"},
    {D3DERR_OUTOFVIDEOMEMORY, L"Direct3D が処理を行うのに十分なディスプレイ メモリがない。"},
    {D3DERR_WRONGTEXTUREFORMAT, L"テクスチャ サーフェスのピクセル フォーマットが有効でない。"},
    {D3DERR_UNSUPPORTEDCOLOROPERATION, L"カラー値に対して指定されているテクスチャ "
                                       L"ブレンディング処理を、デバイスがサポートしていない。"},
    {D3DERR_UNSUPPORTEDCOLORARG, L"カラー値に対して指定されているテクスチャ "
                                 L"ブレンディング引数を、デバイスがサポートしていない。"},
    {D3DERR_UNSUPPORTEDALPHAOPERATION, L"アルファ チャネルに対して指定されているテクスチャ "
                                       L"ブレンディング処理を、デバイスがサポートしていない。"},
    {D3DERR_UNSUPPORTEDALPHAARG, L"アルファ チャネルに対して指定されているテクスチャ "
                                 L"ブレンディング引数を、デバイスがサポートしていない。"},
    {D3DERR_TOOMANYOPERATIONS, L"デバイスがサポートしている以上のテクスチャ "
                               L"フィルタリング処理を、アプリケーションが要求している。"},
    {D3DERR_CONFLICTINGTEXTUREFILTER, L"現在のテクスチャ フィルタは一緒に使用できない。"},
    {D3DERR_UNSUPPORTEDFACTORVALUE, L"デバイスが指定されたテクスチャ係数値をサポートしていない。"},
    {D3DERR_CONFLICTINGRENDERSTATE,
     L"現在設定されているレンダリング ステートは一緒に使用できない。"},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER,
     L"デバイスが指定されたテクスチャ フィルタをサポートしていない。"},
    {D3DERR_CONFLICTINGTEXTUREPALETTE,
     L"現在のテクスチャは同時に使用できない。一般にマルチテクスチャ "
     L"デバイスにおいて、同時に有効にされたパレット化テクスチャで同じパレットを共有する必要がある場"
     L"合に発生する。"},
    {D3DERR_DRIVERINTERNALERROR, L"内部ドライバ エラー。"},
    {D3DERR_NOTFOUND, L"要求された項目が見つからなかった。"},
    {D3DERR_MOREDATA, L"指定されたバッファ サイズに保持できる以上のデータが存在する。"},
    {D3DERR_DEVICELOST,
     L"デバイスが失われていて、現時点では復元できないため、レンダリングは不可能である。"},
    {D3DERR_DEVICENOTRESET, L"デバイスはリセットできない。"},
    {D3DERR_NOTAVAILABLE, L"このデバイスは、照会されたテクニックをサポートしていない。"},
    {D3DERR_INVALIDDEVICE, L"要求されたデバイスの種類が有効でない。"},
    {D3DERR_INVALIDCALL, L"メソッドの呼び出しが無効である。たとえば、メソッドのパラメータに無効な値"
                         L"が設定されている場合など。"},
    {D3DXERR_CANNOTMODIFYINDEXBUFFER, L"インデックス バッファを変更できない。 "},
    {D3DXERR_INVALIDMESH, L"メッシュが無効である。 "},
    {D3DXERR_CANNOTATTRSORT,
     L"最適化テクニックとして属性のソート (D3DXMESHOPT_ATTRSORT) はサポートされていない。 "},
    {D3DXERR_SKINNINGNOTSUPPORTED, L"スキニングはサポートされていない。 "},
    {D3DXERR_TOOMANYINFLUENCES, L"指定された影響が多すぎる。 "},
    {D3DXERR_INVALIDDATA, L"データが無効である。"},
};

} // namespace

// Index 0 gives D3DFMT_R5G6B5 and 55 gives D3DFMT_G16R16; -1 or 56 gives D3DFMT_UNKNOWN instead of
// an access outside the table.
D3DFORMAT CandidateFormat(int index) {
    return index >= 0 && index < CandidateFormatCount ? Candidates[index].format : D3DFMT_UNKNOWN;
}

const wchar_t* FormatName(D3DFORMAT format) {
    // Tested first because neither table has a row for it; without this it would get the empty
    // string of an unlisted format.
    if (format == D3DFMT_UNKNOWN)
        return L"UNKNOWN";
    for (const NamedFormat& named : Candidates)
        if (named.format == format)
            return named.name;
    // D3DFMT_A8B8G8R8, for example, is not among the candidates and gets its name here.
    for (const NamedFormat& named : Others)
        if (named.format == format)
            return named.name;
    return L"";
}

const wchar_t* ErrorText(HRESULT code) {
    for (const ErrorMessage& error : Errors)
        if (error.code == code)
            return error.text;
    // Success codes other than 0, such as S_FALSE, end here too, since they have no row.
    return L"未知のエラー。";
}

} // namespace d3d9
