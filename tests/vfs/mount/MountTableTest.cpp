// The mount table: keys, longest-prefix resolution, what each file system receives, its errors.
#include "base/Exceptions.h"
#include "memory/TmpFileSystemInstance.h"
#include "mount/FileSystem.h"

#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Nollen::FileSystem;
using Nollen::FileSystemException;

// Records the paths it is handed; answers as a directory for every path.
struct RecordingFileSystem : Nollen::FileSystemInstance {
    // The counter is optional. It lives outside the object so that a test can still read it after
    // the table has deleted the file system.
    explicit RecordingFileSystem(int* deletions = nullptr) : deletions(deletions) {}
    ~RecordingFileSystem() override {
        if (deletions)
            ++*deletions;
    }
    uint32_t Iterate(const std::wstring& path, Nollen::FileSystemIterationCallback*) override {
        calls.push_back(L"Iterate " + path);
        return 0;
    }
    bool IsDirectory(const std::wstring& path) override {
        calls.push_back(L"IsDirectory " + path);
        return true;
    }
    void CreateDirectory(const std::wstring& path) override {
        calls.push_back(L"CreateDirectory " + path);
    }
    Nollen::StreamInstance* Open(const std::wstring& path, uint32_t) override {
        calls.push_back(L"Open " + path);
        // Null keeps the tests simple: there is no stream to delete after a call that was made
        // just to record its path.
        return nullptr;
    }
    std::vector<std::wstring> calls;
    int* deletions;
};

// Runs the action and gives back the text of the FileSystemException it raised. Exceptions of
// other types pass through and fail the test, and the fallback text matches none of the expected
// messages.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileSystemException& e) {
        return e.what();
    }
    return "(nothing raised)";
}

class MountTable : public ::testing::Test {
protected:
    void SetUp() override {
        // The root has to be mounted before any other mount point. The table deletes it at the
        // end, so root_ is a borrowed pointer for looking into the tree directly.
        root_ = new Nollen::TmpFileSystemInstance;
        table_.Mount(L"/", root_);
    }
    FileSystem table_;
    Nollen::TmpFileSystemInstance* root_ = nullptr;
};

TEST(MountTableEmpty, MountsNothingBeforeTheRoot) {
    FileSystem table;
    // This one can live on the stack because the mount is refused: the table deletes what is still
    // mounted when it goes, and must never hold this object.
    RecordingFileSystem data;
    EXPECT_EQ(MessageOf([&] { table.Mount(L"/data", &data); }),
              "cause: could not find the root filesystem");
    EXPECT_EQ(MessageOf([&] { table.Open(L"/x", AccessRead); }),
              "cause: could not find the root filesystem");
}

TEST_F(MountTable, KeysEndInOneSlashAndClashesAreRefused) {
    RecordingFileSystem* boot = new RecordingFileSystem;
    table_.Mount(L"/boot", boot);
    RecordingFileSystem second;
    // Both spellings lead to the key '/boot/', so the second mount clashes with the first, and the
    // message shows the key instead of the path as given.
    EXPECT_EQ(MessageOf([&] { table_.Mount(L"/boot/", &second); }),
              "cause: cannot mount filesystem: the mount point '/boot/' is already mounted");
    // Mounting also made the directory in the file system below, so the mount point shows up
    // there.
    EXPECT_TRUE(root_->IsDirectory(L"boot"));

    table_.Unmount(L"/boot/");
    EXPECT_EQ(MessageOf([&] { table_.Unmount(L"/boot"); }),
              "cause: there ara no filesystem at mount point '/boot/'");
    // Unmounting hands the object back, so from then on the test has to delete it.
    delete boot;
}

TEST_F(MountTable, AMountPointInTheWayOfAFileIsRefused) {
    // Opening with write access creates the file; deleting the stream leaves the file in the tree
    // to block the mount.
    delete root_->Open(L"file", AccessWrite);
    RecordingFileSystem fileSystem;
    EXPECT_EQ(MessageOf([&] { table_.Mount(L"/file", &fileSystem); }),
              "cause: cannot mount filesystem: the mount point '/file/' is not directory");
}

TEST_F(MountTable, TheLongestMountedPrefixServesThePath) {
    auto* data = new Nollen::TmpFileSystemInstance;
    table_.Mount(L"/data", data);
    auto* bg = new RecordingFileSystem;
    table_.Mount(L"/data/bg/", bg);
    // The directory for the mount point is made in the file system that serves its parent path,
    // here data and not the root.
    EXPECT_TRUE(data->IsDirectory(L"bg"));

    std::wstring rest;
    EXPECT_EQ(table_.FindFileSystem(L"/data/bg/x.png", rest), bg);
    EXPECT_EQ(rest, L"x.png");
    // Without the final slash the path does not start with the key '/data/bg/', so the shorter
    // '/data/' wins and bg is looked up as a name inside data.
    EXPECT_EQ(table_.FindFileSystem(L"/data/bg", rest), data);
    EXPECT_EQ(rest, L"bg");
    // Keys are compared with regard to case, so this falls through to the root, which gets the
    // path without its leading slash.
    EXPECT_EQ(table_.FindFileSystem(L"/DATA/x", rest), root_);
    EXPECT_EQ(rest, L"DATA/x");
}

TEST_F(MountTable, FileSystemsReceiveNormalisedRelativePaths) {
    auto* boot = new RecordingFileSystem;
    table_.Mount(L"/boot", boot);
    // Clearing the list leaves the four calls below as the whole record to compare.
    boot->calls.clear();
    table_.Iterate(L"/boot/a//b", nullptr);
    table_.IsDirectory(L"\\boot\\a\\b\\\\");
    table_.Open(L"/boot/x/../y/", AccessRead);
    table_.CreateDirectory(L"/boot/c/", false);
    // Each operation treats the end of the path its own way. Iterate adds a slash if there is
    // none, IsDirectory and CreateDirectory drop trailing ones, and Open passes the slash on, so
    // x/../y/ arrives as y/.
    EXPECT_EQ(boot->calls, (std::vector<std::wstring>{L"Iterate a/b/", L"IsDirectory a/b",
                                                      L"Open y/", L"CreateDirectory c"}));
}

TEST_F(MountTable, RecursiveCreationMakesEachMissingLevelInItsFileSystem) {
    auto* boot = new Nollen::TmpFileSystemInstance;
    table_.Mount(L"/boot", boot);
    // The level a is missing too, so it has to be made before b. Both land in the file system
    // mounted at /boot.
    table_.CreateDirectory(L"/boot/a/b", true);
    EXPECT_TRUE(boot->IsDirectory(L"a/b"));
    table_.CreateDirectory(L"/", true);
    // Without its trailing slash '/' becomes an empty path that no mount point serves, so the
    // plain form raises where the recursive form above stays quiet.
    EXPECT_EQ(MessageOf([&] { table_.CreateDirectory(L"/", false); }),
              "cause: could not find filesystem at path ''");
}

TEST_F(MountTable, TheLockLetsTheHoldingThreadEnterAgain) {
    // An archive's Open opens its archive file through the table inside the table's Open.
    struct Reentering : Nollen::FileSystemInstance {
        FileSystem* table;
        Nollen::StreamInstance* Open(const std::wstring&, uint32_t) override {
            // This runs while the table's outer Open is still on the same thread's stack. A lock
            // that the holding thread could not take again would never let it through.
            return table->Open(L"/inner", AccessRead);
        }
    };
    // The inner file has to exist beforehand, because read access alone does not create one.
    delete root_->Open(L"inner", AccessWrite);
    auto* outer = new Reentering;
    outer->table = &table_;
    table_.Mount(L"/outer", outer);
    std::unique_ptr<Nollen::StreamInstance> stream(table_.Open(L"/outer/x", AccessRead));
    EXPECT_NE(stream, nullptr);
}

// Counts the calls inside it at once; each call lingers so that an unguarded table lets
// another thread in.
struct OverlapCounting : Nollen::FileSystemInstance {
    void Visit() {
        const int now = ++inside;
        // Raises the recorded maximum to now, and never lowers it. A failed exchange reloads seen,
        // so with now = 2 the loop tries again while seen is 1 and stops once another thread has
        // stored 2 or more.
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        for (int i = 0; i < 20; ++i)
            std::this_thread::yield();
        --inside;
    }
    uint32_t Iterate(const std::wstring&, Nollen::FileSystemIterationCallback*) override {
        Visit();
        return 0;
    }
    bool IsDirectory(const std::wstring&) override {
        Visit();
        return true;
    }
    void CreateDirectory(const std::wstring&) override { Visit(); }
    Nollen::StreamInstance* Open(const std::wstring&, uint32_t) override {
        Visit();
        return nullptr;
    }
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
};

TEST_F(MountTable, OneThreadAtATimeIsInsideAFileSystemOrChangesTheMounts) {
    auto* shared = new OverlapCounting;
    table_.Mount(L"/x", shared);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t, &failures] {
            // Each thread gets its own mount point, /x/m0/ to /x/m3/, so that the mounts cannot
            // clash with each other and any exception counts as a failure.
            const std::wstring own = L"/x/m" + std::to_wstring(t) + L"/";
            try {
                for (int i = 0; i < 200; ++i) {
                    table_.Iterate(L"/x/d", nullptr);
                    table_.IsDirectory(L"/x/d");
                    table_.CreateDirectory(L"/x/d", false);
                    delete table_.Open(L"/x/f", AccessRead);
                    // Mounting asks the file system below, and changes the map others read.
                    OverlapCounting mounted;
                    table_.Mount(own, &mounted);
                    // The mounted object is on the stack, so it has to leave the table before the
                    // round ends, or the table would keep a pointer to a destroyed object.
                    table_.Unmount(own);
                }
            } catch (...) {
                // An exception that left the thread's function would end the whole process, so it
                // is counted here and checked after the join.
                ++failures;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(shared->most, 1) << "two threads were inside the file system at once";
}

TEST(MountTableLifetime, DeletesWhatIsStillMountedAndNotWhatWasUnmounted) {
    int deletions = 0;
    auto* kept = new RecordingFileSystem(&deletions);
    {
        FileSystem table;
        table.Mount(L"/", new RecordingFileSystem(&deletions));
        table.Mount(L"/a", new RecordingFileSystem(&deletions));
        table.Mount(L"/b", kept);
        table.Unmount(L"/b");
    }
    // The two are the root and /a. The file system from /b was unmounted first, so its counter
    // moves when the test deletes it below.
    EXPECT_EQ(deletions, 2);
    delete kept;
}

} // namespace
