#pragma once

// Archives held in memory for the reader and the entry stream: the bytes, a stream over them,
// and a way to read an entry back.

#include "MurWriter.h"
#include "base/SharedReference.h"
#include "memory/MemoryStreamInstance.h"
#include "mur/BufferedMemoryStreamInstance.h"
#include "mur/MURFileSystem.h"

#include <cstring>
#include <memory>

// Owns the block, so a stream over it can be shared with entry streams.
class ByteStream : public Nollen::MemoryStreamInstance {
public:
    explicit ByteStream(const std::vector<uint8_t>& bytes) {
        bytes_.Resize(static_cast<uint32_t>(bytes.size()));
        if (!bytes.empty())
            std::memcpy(bytes_.Data(), bytes.data(), bytes.size());
        SetBlock(&bytes_);
        SetAccess(AccessRead);
    }

private:
    MemoryBlock bytes_;
};

// Reads an index from bytes; the archive file system keeps the entries.
inline std::unique_ptr<mur::MURFileSystem> ReadArchive(const std::vector<uint8_t>& bytes,
                                                       const wchar_t* name = L"t.mur") {
    std::unique_ptr<mur::MURFileSystem> archive(new mur::MURFileSystem(name));
    ByteStream stream(bytes);
    archive->ReadIndex(stream);
    return archive;
}

inline std::unique_ptr<mur::BufferedMemoryStreamInstance>
EntryStream(const SharedStream& archive, uint32_t offset, uint32_t size, bool scrambled) {
    std::unique_ptr<mur::BufferedMemoryStreamInstance> stream(
        new mur::BufferedMemoryStreamInstance);
    stream->AttachWindow(SharedBlock(new MemoryBlock));
    stream->SetAccess(AccessRead);
    stream->SetEntry(archive, offset, size, scrambled);
    return stream;
}

// The whole entry through a fresh entry stream over the bytes.
inline std::vector<uint8_t> ReadEntry(const std::vector<uint8_t>& bytes, const mur::IndexEntry& e,
                                      bool scrambled) {
    SharedStream archive(new ByteStream(bytes));
    auto stream = EntryStream(archive, e.offset, e.size, scrambled);
    std::vector<uint8_t> data(e.size + 16);
    data.resize(stream->Read(data.data(), static_cast<uint32_t>(data.size())));
    return data;
}

// The entry's name up to its first 0 unit.
inline std::wstring Shown(const std::wstring& name) {
    return name.substr(0, name.find(L'\0'));
}
