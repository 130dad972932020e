#pragma once

#include <cstdint>

// One drive of the overlay's drive block, as found when the drives were first asked for.
struct DriveInfo {
    static constexpr int TypeNameLength = 256;
    static constexpr int VolumeNameLength = 1024;
    static constexpr int FileSystemNameLength = 1024;

    // The letter, a colon and the terminator.
    wchar_t driveName[3];
    wchar_t typeName[TypeNameLength];
    wchar_t volumeName[VolumeNameLength];
    uint32_t volumeSerialNumber;
    uint32_t maximumComponentLength;
    uint32_t fileSystemFlags;
    wchar_t fileSystemName[FileSystemNameLength];
};

// The type name for a result of GetDriveTypeW: 12 characters, padded with spaces; empty for
// values outside the table.
const wchar_t* DriveTypeName(unsigned int driveType);
