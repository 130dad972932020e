/* Stream handles: files of the engine's virtual file system as modules see them. */
#ifndef BRACKWEN_STREAM_H
#define BRACKWEN_STREAM_H

#include "BrackwenApi.h"

BRACKWEN_EXTERN_C_BEGIN

typedef struct StreamHandle StreamHandle;

/* Allocated by OpenStream and freed only by the engine (CloseStream). Every entry returns 0
   for a null handle. */
struct StreamHandle {
    /* Lowers the handle count; 1 when it reached 0. */
    int32_t(BRACKWEN_CALL* Release)(StreamHandle* handle);
    /* origin 0 begin, 1 current, 2 end; 1 on success. */
    int32_t(BRACKWEN_CALL* Seek)(StreamHandle* handle, int32_t offset, int32_t origin);
    int64_t(BRACKWEN_CALL* Tell)(StreamHandle* handle);
    uint32_t(BRACKWEN_CALL* Read)(StreamHandle* handle, void* buffer, uint32_t size);
    uint32_t(BRACKWEN_CALL* Write)(StreamHandle* handle, const void* buffer, uint32_t size);
    int64_t(BRACKWEN_CALL* GetSize)(StreamHandle* handle);
    void*(BRACKWEN_CALL* GetBuffer)(StreamHandle* handle);
    uint8_t* buffer;
    int32_t handleCount;
    /* 1 read, 2 write, 3 both, 0 for a mode outside 0 to 4. */
    int32_t access;
    /* Private to the engine. */
    uint32_t streamReference[3];
};

BRACKWEN_STATIC_ASSERT(offsetof(StreamHandle, Release) == 0, "stream handle layout");
BRACKWEN_STATIC_ASSERT(offsetof(StreamHandle, Seek) == 4, "stream handle layout");
BRACKWEN_STATIC_ASSERT(offsetof(StreamHandle, Tell) == 8, "stream handle layout");
BRACKWEN_STATIC_ASSERT(offsetof(StreamHandle, Read) == 12, "stream handle layout");
BRACKWEN_STATIC_ASSERT(offsetof(StreamHandle, Write) == 16, "stream handle layout");
BRACKWEN_STATIC_ASSERT(offsetof(StreamHandle, GetSize) == 20, "stream handle layout");
BRACKWEN_STATIC_ASSERT(offsetof(StreamHandle, GetBuffer) == 24, "stream handle layout");
BRACKWEN_STATIC_ASSERT(offsetof(StreamHandle, buffer) == 28, "stream handle layout");
BRACKWEN_STATIC_ASSERT(offsetof(StreamHandle, handleCount) == 32, "stream handle layout");
BRACKWEN_STATIC_ASSERT(offsetof(StreamHandle, access) == 36, "stream handle layout");
BRACKWEN_STATIC_ASSERT(offsetof(StreamHandle, streamReference) == 40, "stream handle layout");
BRACKWEN_STATIC_ASSERT(sizeof(StreamHandle) == 52, "stream handle layout");

/* The second argument of OpenStream. */
typedef enum StreamOpenMode {
    /* read and write in memory under "/temp/", created when missing */
    OpenTemporary = 0,
    /* read: the archives and "/data/" first, then the game folder */
    OpenRead = 1,
    /* write in the game folder, creating or truncating */
    OpenWrite = 2,
    /* read and write of an existing game-folder file */
    OpenReadWrite = 3,
    /* as OpenReadWrite, created when missing, positioned at its end once */
    OpenAppend = 4
} StreamOpenMode;

BRACKWEN_STATIC_ASSERT(sizeof(StreamOpenMode) == 4, "open mode is 32-bit");

/* Mounts the game folder, the in-memory areas and every archive of the game folder. 1. */
int32_t BRACKWEN_CALL InitializeStream(void);
/* Unmounts and deletes the archives. */
void BRACKWEN_CALL TerminateStream(void);
/* path is relative to the mode's area; null when nothing can be opened. */
StreamHandle* BRACKWEN_CALL OpenStream(const wchar_t* path, int32_t mode);
/* Gives a handle back; a null handle does nothing. */
void BRACKWEN_CALL CloseStream(StreamHandle* handle);

BRACKWEN_EXTERN_C_END

#endif
