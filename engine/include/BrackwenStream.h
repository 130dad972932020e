/* Stream handles: files of the engine's virtual file system as modules see them.

   The tree: "/boot" is the game folder (the current directory), "/data" holds every archive
   of the game folder (bg.mur at "/data/bg/"), "/temp" is an in-memory area that lasts while the
   engine is loaded. Paths are '/'-separated UTF-16 and never leave the tree.

   Threads: OpenStream and CloseStream may be called from any thread, with or without
   RootLayerLock, from UpdateFrame and from input handlers alike. One handle is used by one
   thread at a time; handles have no lock. */
#ifndef BRACKWEN_STREAM_H
#define BRACKWEN_STREAM_H

#include "BrackwenApi.h"

BRACKWEN_EXTERN_C_BEGIN

typedef struct StreamHandle StreamHandle;

/* Allocated by OpenStream and freed only by the engine: finish every handle with exactly one
   CloseStream (calling Release yourself leaves it allocated). Every entry returns 0 for a null
   handle and the stream's own result otherwise. */
struct StreamHandle {
    /* Lowers the handle count; 1 when it reached 0. CloseStream calls it: do not. */
    int32_t(BRACKWEN_CALL* Release)(StreamHandle* handle);
    /* origin 0 begin, 1 current, 2 end; 1 on success, 0 (and no move) for another origin or a
       position the stream refuses. */
    int32_t(BRACKWEN_CALL* Seek)(StreamHandle* handle, int32_t offset, int32_t origin);
    /* The position; 0 for a null handle. */
    int64_t(BRACKWEN_CALL* Tell)(StreamHandle* handle);
    /* Bytes read, 0 at the end, on error and for a handle opened without read access. */
    uint32_t(BRACKWEN_CALL* Read)(StreamHandle* handle, void* buffer, uint32_t size);
    /* Bytes written at the current position; 0 on error, for archives (read only) and for a
       handle opened without write access. */
    uint32_t(BRACKWEN_CALL* Write)(StreamHandle* handle, const void* buffer, uint32_t size);
    int64_t(BRACKWEN_CALL* GetSize)(StreamHandle* handle);
    /* The buffer field: always null, the engine never sets it. */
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

/* Mounts the game folder, the in-memory areas and every archive of the game folder; always 1
   (an archive that cannot be read is mounted empty). The program calls it once on its thread
   before InitializeScripter; a scripter module never does. */
int32_t BRACKWEN_CALL InitializeStream(void);
/* Unmounts and deletes the archives; the other areas stay until the engine unloads. The
   program calls it once on its thread after TerminateScripter. */
void BRACKWEN_CALL TerminateStream(void);
/* path is relative to the mode's area (a leading '/' changes nothing); null when path is null,
   when nothing can be opened in the way the mode asks, and on any failure below (nothing is
   thrown). OpenRead looks in "/data/" (the archives) first, then in the game folder; a read
   that finds nothing still creates the missing folders of the path in the game folder. */
StreamHandle* BRACKWEN_CALL OpenStream(const wchar_t* path, int32_t mode);
/* Gives a handle back and frees it with its stream; a null handle does nothing. */
void BRACKWEN_CALL CloseStream(StreamHandle* handle);

BRACKWEN_EXTERN_C_END

#endif
