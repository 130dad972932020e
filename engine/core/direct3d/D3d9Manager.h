#pragma once

#include "BrackwenD3d9.h"

#include <cstdint>

namespace d3d9 {

// The engine's Direct3D 9 objects as layer modules see them: the adapter's modes, formats
// and capabilities, the device and the frame transform. The Direct3D frame buffer creates
// the device, fills this part of itself once and supplies the root layer.
class D3d9Manager : public ID3d9Manager {
public:
    static constexpr int ListCapacity = 256;

    template <typename T> struct List {
        uint32_t count = 0;
        T entries[ListCapacity] = {};
        // False, and nothing kept, once the list is full.
        bool Append(const T& entry) {
            if (count >= ListCapacity)
                return false;
            entries[count++] = entry;
            return true;
        }
        bool Contains(const T& entry) const {
            for (uint32_t i = 0; i < count; ++i)
                if (entries[i] == entry)
                    return true;
            return false;
        }
    };

    D3d9Manager();
    D3d9Manager(const D3d9Manager&) = delete;
    D3d9Manager& operator=(const D3d9Manager&) = delete;

    // The adapter's modes of the display format and the texture, render-target and depth
    // formats it accepts, each with its log lines. Always true.
    bool EnumerateFormats();
    // The capabilities into the record, logged; false when they cannot be read.
    bool GetDeviceInfo();

    D3DFORMAT SelectFormat(FormatClass formatClass, D3DFORMAT hint) override;
    const wchar_t* GetFormatName(D3DFORMAT format) override;
    const wchar_t* GetErrorText(HRESULT code) override;
    bool CopyDeviceInfo(DeviceInfo* info) override;
    IDirect3DDevice9* GetDevice() override;
    void GetScreenMatrix(D3DXMATRIX* matrix) override;

    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    DeviceInfo deviceInfo = {};
    uint32_t displayModeCount = 0;
    D3DDISPLAYMODE displayMode = {};
    D3DCAPS9 caps = {};
    List<D3DDISPLAYMODE> displayModes;
    List<D3DFORMAT> depthFormats;
    List<D3DFORMAT> textureFormats;
    List<D3DFORMAT> targetFormats;
    D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;
    D3DXMATRIX screenMatrix;
    D3DDEVTYPE deviceType = D3DDEVTYPE_NULLREF;
    DWORD behaviourFlags = 0;

protected:
    ~D3d9Manager() = default;

private:
    void EnumerateModes();
    void EnumerateFormatList(const wchar_t* heading, DWORD usage, D3DRESOURCETYPE type,
                             List<D3DFORMAT>& list);
    void LogDeviceInfo() const;
};

// The device-information record for a set of capabilities (valid byte set).
DeviceInfo MakeDeviceInfo(const D3DCAPS9& caps);

} // namespace d3d9
