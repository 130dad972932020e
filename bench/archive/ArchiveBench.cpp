// Reading whole archives through the stream exports against two baselines over the same byte
// ranges of the same file: ReadFile through one handle for the whole archive, and what a
// loader of its own would do, CreateFile + ReadFile per entry. Then the cost of opening by
// name in a large archive against a small one.
// Archives are generated in a temporary folder and removed afterwards.
#include "BenchClock.h"
#include "BrackwenStream.h"
#include "MurWriter.h"
#include "TempFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// Sizes are 32-bit, like the offsets and entry sizes they are compared with in std::min, which
// needs both arguments to have one type.
constexpr uint32_t KiB = 1024, MiB = 1024 * 1024;
// Both the length of the buffer CompareReads allocates and the most that one read or copy puts
// into it, so the two must change together.
constexpr uint32_t ReadSize = 64 * KiB;
constexpr uint32_t WindowSize = 10 * MiB;
constexpr int Rounds = 7;

// An entry's place in the archive file. The offset counts from the start of the file, index
// included, and is 32-bit, so a generated archive has to stay below 4 GiB.
struct Placed {
    std::wstring name;
    uint32_t offset;
    uint32_t size;
};

// Writes the archive a piece at a time; returns where each entry's bytes lie.
std::vector<Placed> Generate(const std::wstring& path, uint16_t version,
                             const std::vector<murtest::IndexRecord>& records) {
    // The index goes first and the entries follow in record order without gaps, so its length is
    // the offset of the first entry.
    const std::vector<uint8_t> index = murtest::WriteIndex(version, records);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written;
    WriteFile(file, index.data(), static_cast<DWORD>(index.size()), &written, nullptr);
    std::vector<Placed> placed;
    uint32_t offset = static_cast<uint32_t>(index.size());
    std::vector<uint8_t> chunk = murtest::Pattern(MiB, 5);
    std::vector<uint8_t> piece;
    for (const murtest::IndexRecord& record : records) {
        placed.push_back({record.name, offset, record.size});
        // An entry of 2 MiB + 5 bytes is written as 1 MiB, 1 MiB and 5 bytes; an entry of size 0
        // writes nothing but still gets its Placed record.
        for (uint32_t done = 0; done < record.size;) {
            const uint32_t n = std::min(MiB, record.size - done);
            // Scramble works in place, so it gets a fresh copy and the pattern in chunk stays
            // intact for the next piece.
            piece.assign(chunk.begin(), chunk.begin() + n);
            // The position passed is the piece's place within its own entry, which starts again at
            // 0 for the next one, not its place in the archive.
            if (version == 2)
                murtest::Scramble(piece.data(), n, done);
            WriteFile(file, piece.data(), n, &written, nullptr);
            done += n;
        }
        offset += record.size;
    }
    CloseHandle(file);
    return placed;
}

// Cycles through ten sizes from 4 KiB to 30 MiB, two of them not multiples of the read size, so
// that short last reads are measured too.
std::vector<murtest::IndexRecord> LargeEntries() {
    static const uint32_t sizes[] = {30 * MiB,  4 * KiB,  1 * MiB,  64 * KiB,    7 * MiB,
                                     300 * KiB, 16 * KiB, 12 * MiB, 2 * MiB + 5, 20 * MiB + 77};
    std::vector<murtest::IndexRecord> records;
    uint64_t total = 0;
    // The total is tested before an entry is added, so the last one may overshoot: the loop stops
    // after 38 entries at about 267.5 MiB.
    for (size_t i = 0; total < 256ull * MiB; ++i) {
        const uint32_t size = sizes[i % (sizeof sizes / sizeof sizes[0])];
        records.push_back({L"entry" + std::to_wstring(i) + L".bin", size});
        total += size;
    }
    return records;
}

// The stem is the archive's name without folder or extension, giving paths such as
// plain/entry0.bin. They are relative, so main makes the temporary folder current before calling
// this.
double ThroughStreams(const std::wstring& stem, const std::vector<Placed>& entries,
                      std::vector<char>& buffer) {
    const double start = BenchNowMs();
    for (const Placed& entry : entries) {
        StreamHandle* handle = OpenStream((stem + L"/" + entry.name).c_str(), OpenRead);
        if (!handle) {
            std::printf("cannot open an entry\n");
            return 0;
        }
        uint64_t total = 0;
        // A return of 0 ends the entry. The bytes are only counted, and each read overwrites the
        // last, so the buffer needs no more than ReadSize.
        while (uint32_t n = handle->Read(handle, buffer.data(), ReadSize))
            total += n;
        CloseStream(handle);
        if (total != entry.size)
            std::printf("short entry read\n");
    }
    return BenchNowMs() - start;
}

// No flag bypasses the system file cache, so after the first pass the reads measure calls and
// copying more than the disk.
HANDLE OpenArchive(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

// The entry's bytes, read as the streams read them.
void ReadRange(HANDLE file, const Placed& entry, std::vector<char>& buffer) {
    LARGE_INTEGER at;
    at.QuadPart = entry.offset;
    // The seek is absolute, so ReadRange works on a handle left anywhere by the entry before as
    // well as on a new one.
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    for (uint32_t done = 0; done < entry.size;) {
        DWORD got = 0;
        // Capping the request at the entry's end keeps the next entry's bytes out: 2 MiB + 5 takes
        // 32 full reads and one of 5 bytes.
        ReadFile(file, buffer.data(), std::min(ReadSize, entry.size - done), &got, nullptr);
        // A failed read and the end of the file both leave got at 0; without this exit the loop
        // would never advance.
        if (!got)
            break;
        done += got;
    }
}

// One handle for the whole archive.
double ThroughReadFile(const std::wstring& path, const std::vector<Placed>& entries,
                       std::vector<char>& buffer) {
    const double start = BenchNowMs();
    HANDLE file = OpenArchive(path);
    for (const Placed& entry : entries)
        ReadRange(file, entry, buffer);
    CloseHandle(file);
    return BenchNowMs() - start;
}

// One CreateFile per entry.
double PerEntryReadFile(const std::wstring& path, const std::vector<Placed>& entries,
                        std::vector<char>& buffer) {
    // The clock covers opening and closing as well as reading, since those are what this baseline
    // adds to ThroughReadFile.
    const double start = BenchNowMs();
    for (const Placed& entry : entries) {
        HANDLE file = OpenArchive(path);
        ReadRange(file, entry, buffer);
        CloseHandle(file);
    }
    return BenchNowMs() - start;
}

// What the streams must do at the least: per entry one handle, each piece of up to 10 MiB read
// with one ReadFile into a window kept from entry to entry, then copied out as the streams copy.
double WindowedReadFile(const std::wstring& path, const std::vector<Placed>& entries,
                        std::vector<char>& buffer, std::vector<char>& window) {
    const double start = BenchNowMs();
    for (const Placed& entry : entries) {
        HANDLE file = OpenArchive(path);
        LARGE_INTEGER at;
        at.QuadPart = entry.offset;
        SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
        // One seek is enough because each ReadFile moves the file pointer on. An entry of 20 MiB +
        // 77 bytes is read as 10 MiB, 10 MiB and 77 bytes.
        for (uint32_t piece = 0; piece < entry.size; piece += WindowSize) {
            const uint32_t n = std::min(WindowSize, entry.size - piece);
            DWORD got = 0;
            ReadFile(file, window.data(), n, &got, nullptr);
            // Runs to got, not n, so after a short or failed read only bytes that arrived are
            // copied.
            for (uint32_t done = 0; done < got; done += ReadSize)
                std::memcpy(buffer.data(), window.data() + done, std::min<DWORD>(ReadSize, got - done));
        }
        CloseHandle(file);
    }
    return BenchNowMs() - start;
}

// Takes the best time of each method over the rounds and prints the ratios. The goal is only
// printed beside the result; missing it does not fail the run.
void CompareReads(const TempFolder& folder, uint16_t version, const std::vector<Placed>& entries,
                  const wchar_t* stem, double goal) {
    std::vector<char> buffer(ReadSize);
    const std::wstring path = folder / (std::wstring(stem) + L".mur");
    ThroughReadFile(path, entries, buffer); // warm the cache
    // Allocated and zeroed here, outside the timed functions, so the first touch of its 10 MiB is
    // not charged to the windowed baseline.
    std::vector<char> window(WindowSize);
    double streams = 1e300, plain = 1e300, perEntry = 1e300, windowed = 1e300;
    // The four methods take turns within a round, so a slow spell of the machine falls on all of
    // them, and the minimum drops the disturbed runs.
    for (int round = 0; round < Rounds; ++round) {
        plain = std::min(plain, ThroughReadFile(path, entries, buffer));
        perEntry = std::min(perEntry, PerEntryReadFile(path, entries, buffer));
        windowed = std::min(windowed, WindowedReadFile(path, entries, buffer, window));
        streams = std::min(streams, ThroughStreams(stem, entries, buffer));
    }
    uint64_t bytes = 0;
    for (const Placed& entry : entries)
        bytes += entry.size;
    std::printf("version %u, %zu entries, %.0f MiB: OpenStream/Read %.1f ms\n"
                "  CreateFile + ReadFile per entry %.1f ms, ratio %.3f (goal at most %.2f)\n"
                "  ReadFile through one handle     %.1f ms, ratio %.3f\n"
                "  (10 MiB windows read and copied out by hand %.1f ms: %.3f x the per-entry "
                "baseline)\n",
                version, entries.size(), bytes / double(MiB), streams, perEntry, streams / perEntry,
                goal, plain, streams / plain, windowed, windowed / perEntry);
}

// Times calls pairs of open and close on names drawn from name0 to name(count - 1). The count must
// not be 0 and must not exceed the entries in the archive.
double OpenAndClose(const wchar_t* stem, uint32_t count, int calls) {
    // The fixed seed gives the same sequence of names in each round, so rounds with the same count
    // and calls repeat the same work.
    std::mt19937 random(77);
    // The path strings are built before the clock starts, which leaves only the opens and closes
    // in the measured time.
    std::vector<std::wstring> paths;
    for (int i = 0; i < calls; ++i)
        paths.push_back(std::wstring(stem) + L"/name" + std::to_wstring(random() % count));
    const double start = BenchNowMs();
    for (const std::wstring& path : paths)
        CloseStream(OpenStream(path.c_str(), OpenRead));
    return BenchNowMs() - start;
}

} // namespace

int main() {
    TempFolder folder(L"archive-bench");
    std::printf("generating archives in %ls\n", folder.Path().c_str());
    const std::vector<murtest::IndexRecord> large = LargeEntries();
    const std::vector<Placed> v1 = Generate(folder / L"plain.mur", 1, large);
    const std::vector<Placed> v2 = Generate(folder / L"scrambled.mur", 2, large);
    // Both archives hold 16-byte entries with names of the same form, so the number of entries is
    // the main difference between them.
    for (uint32_t count : {100u, 10000u}) {
        std::vector<murtest::IndexRecord> small;
        for (uint32_t i = 0; i < count; ++i)
            small.push_back({L"name" + std::to_wstring(i), 16});
        Generate(folder / (L"names" + std::to_wstring(count) + L".mur"), 1, small);
    }
    // The stream paths used below name no folder, so this has to come before the first OpenStream.
    SetCurrentDirectoryW(folder.Path().c_str());
    InitializeStream();

    CompareReads(folder, 1, v1, L"plain", 1.25);
    CompareReads(folder, 2, v2, L"scrambled", 1.50);

    const int calls = 20000;
    // These two shorter runs are discarded; they let first-use costs pass before the timed rounds.
    OpenAndClose(L"names100", 100, 1000);
    OpenAndClose(L"names10000", 10000, 1000);
    double small = 1e300, big = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        small = std::min(small, OpenAndClose(L"names100", 100, calls));
        big = std::min(big, OpenAndClose(L"names10000", 10000, calls));
    }
    // Total milliseconds become microseconds per call: 400 ms over 20,000 calls is 20 us. The
    // bound of 2 is log 10,000 divided by log 100.
    std::printf("OpenStream + CloseStream by name: 10,000 entries %.2f us, 100 entries %.2f us, "
                "ratio %.3f (logarithmic growth: at most about %.1f)\n",
                1000.0 * big / calls, 1000.0 * small / calls, big / small, 2.0);

    TerminateStream();
    // Windows does not remove a directory that is a process's current one, so the program steps
    // out before folder is destroyed on return.
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    SetCurrentDirectoryW(temp);
    return 0;
}
