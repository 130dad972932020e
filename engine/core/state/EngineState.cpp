/*
 * Fills and serves the data behind the debug overlay: memory figures, drive records, the overlay
 * font and the first status text. Construction takes a memory snapshot and sets the frame rate
 * limit but leaves the drives alone. FindDriveInfo has them enumerated once, on the first request,
 * and later requests search the finished list. Memory figures are read from the last snapshot, so
 * UpdateMemoryStatus has to run before GetMemoryStatusMBytes for current values.
 */
#include "state/EngineState.h"

#include <cwctype>

namespace {

constexpr const wchar_t* MeasuringText = L"計測中です";
constexpr const wchar_t* OverlayFaceName = L"ＭＳ ゴシック";

// Copies text into a buffer of capacity units, cut to fit and always terminated.
template <size_t Capacity> void CopyBounded(wchar_t (&buffer)[Capacity], const wchar_t* text) {
    size_t n = 0;
    // A null text gives an empty string. One unit is kept back for the terminator, so a buffer of
    // 256 takes at most 255 characters.
    for (; text && text[n] && n < Capacity - 1; ++n)
        buffer[n] = text[n];
    buffer[n] = 0;
}

// Keeps the system from asking the user about a drive without a medium while the drives are
// queried, on this thread only.
class NoCriticalErrorDialog {
public:
    NoCriticalErrorDialog() { ok_ = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_) != 0; }
    ~NoCriticalErrorDialog() {
        // If setting the mode failed, previous_ holds no saved mode, so nothing is restored.
        if (ok_)
            SetThreadErrorMode(previous_, nullptr);
    }
    NoCriticalErrorDialog(const NoCriticalErrorDialog&) = delete;
    NoCriticalErrorDialog& operator=(const NoCriticalErrorDialog&) = delete;

private:
    DWORD previous_ = 0;
    bool ok_ = false;
};

} // namespace

const wchar_t* DriveTypeName(unsigned int driveType) {
    static const wchar_t* const names[] = {L"Unknown     ", L"NoRootDir   ", L"Removable   ",
                                           L"Fixed       ", L"NetWorkDrive", L"CD-ROM      ",
                                           L"RAMDisk     "};
    // The table covers 0 to 6; a fixed disk, type 3, gives "Fixed       ".
    return driveType < sizeof names / sizeof names[0] ? names[driveType] : L"";
}

EngineState::EngineState() {
    for (std::atomic<bool>& flag : debugFlags)
        flag = false;
    UpdateMemoryStatus();
    // A negative height asks for the character height rather than the cell height.
    overlayFont.lfHeight = -18;
    overlayFont.lfWeight = FW_NORMAL;
    overlayFont.lfCharSet = SHIFTJIS_CHARSET;
    overlayFont.lfOutPrecision = OUT_TT_PRECIS;
    CopyBounded(overlayFont.lfFaceName, OverlayFaceName);
    // Shown until ComposeDebugInfo gets a measured rate other than 0 and overwrites it.
    CopyBounded(statusLine, MeasuringText);
    // The schedule starts now, at the end of construction.
    frameStatistics.SetMaxFps(FrameStatistics::DefaultFps);
}

EngineState::~EngineState() {
    drives.clear();
}

void EngineState::UpdateMemoryStatus() {
    memoryStatus = {};
    // The query fails unless the structure's size is filled in beforehand.
    memoryStatus.dwLength = sizeof memoryStatus;
    using Query = BOOL(WINAPI*)(MEMORYSTATUSEX*);
    // The function is looked up at run time. When it is not found, the figures stay zero.
    // GetModuleHandleW adds no reference, so there is nothing to release.
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto query = kernel ? reinterpret_cast<Query>(reinterpret_cast<void*>(
                                    GetProcAddress(kernel, "GlobalMemoryStatusEx")))
                              : nullptr;
    // A failed query may have written part of the structure, so it is cleared again and every
    // figure reads as 0.
    if (query && !query(&memoryStatus)) {
        memoryStatus = {};
        memoryStatus.dwLength = sizeof memoryStatus;
    }
}

uint32_t EngineState::GetMemoryStatusMBytes(int index) const {
    DWORDLONG bytes = 0;
    switch (index) {
    case 0:
        bytes = memoryStatus.ullTotalPhys;
        break;
    case 1:
        bytes = memoryStatus.ullTotalPageFile;
        break;
    case 2:
        bytes = memoryStatus.ullTotalVirtual;
        break;
    case 3:
        bytes = memoryStatus.ullAvailPhys;
        break;
    case 4:
        bytes = memoryStatus.ullAvailPageFile;
        break;
    case 5:
        bytes = memoryStatus.ullAvailVirtual;
        break;
    default:
        break;
    }
    // Shifting by 20 divides by 1048576 and drops the remainder: 8589934592 bytes give 8192.
    return static_cast<uint32_t>(bytes >> 20);
}

void EngineState::EnumerateDrives() {
    NoCriticalErrorDialog quiet;
    // Built aside, so that running out of memory halfway leaves no partial list.
    std::vector<std::unique_ptr<DriveInfo>> found;
    // Bit 0 stands for A, bit 1 for B and so on, so a mask of 0xC yields C and D. A failed call
    // returns 0 and leaves the list empty.
    const DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 32; ++i) {
        if (!(mask & (1u << i)))
            continue;
        auto drive = std::make_unique<DriveInfo>();
        *drive = {};
        // The volume query needs the trailing backslash of the root path.
        const wchar_t root[4] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', 0};
        drive->driveName[0] = root[0];
        drive->driveName[1] = L':';
        CopyBounded(drive->typeName, DriveTypeName(GetDriveTypeW(root)));
        DWORD serial = 0, componentLength = 0, flags = 0;
        if (GetVolumeInformationW(root, drive->volumeName, DriveInfo::VolumeNameLength, &serial,
                                  &componentLength, &flags, drive->fileSystemName,
                                  DriveInfo::FileSystemNameLength)) {
            drive->volumeSerialNumber = serial;
            drive->maximumComponentLength = componentLength;
            drive->fileSystemFlags = flags;
        } else {
            // A drive without a medium shows empty names and zero numbers.
            drive->volumeName[0] = 0;
            drive->fileSystemName[0] = 0;
        }
        drive->volumeName[DriveInfo::VolumeNameLength - 1] = 0;
        drive->fileSystemName[DriveInfo::FileSystemNameLength - 1] = 0;
        found.push_back(std::move(drive));
    }
    // The last step, after everything that can throw. The records are held by pointer, so the swap
    // does not move them.
    drives.swap(found);
}

const DriveInfo* EngineState::FindDriveInfo(wchar_t letter) {
    try {
        // Callers arriving during the enumeration wait for it to end. An exception leaves the once
        // flag unset, which is what allows another attempt.
        std::call_once(drivesOnce_, [this] {
            EnumerateDrives();
            drivesEnumerated = true;
        });
    } catch (...) {
        // Out of memory: no drives; the next call tries again.
    }
    const wint_t wanted = std::towupper(letter);
    for (const std::unique_ptr<DriveInfo>& drive : drives) {
        // The pointer stays owned by the list and is valid until the records are cleared.
        if (std::towupper(drive->driveName[0]) == wanted)
            return drive.get();
    }
    return nullptr;
}
