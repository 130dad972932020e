// The layer registry with real module loading: the recording layer modules in the plug-in
// folder log what happens to them.
#include "layer/LayerManager.h"

#include "BrackwenError.h"
#include "BrackwenSettings.h"
#include "RecordingLayerLog.h"
#include "layer/DefaultLayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs a LayerManager through creating, destroying, retiring and shutting down layers, and
// compares its counts with the log that the recording modules write. A module is loaded by the
// first layer asked of it and stays until the manager goes, so some tests reset the manager midway
// to see terminate and unload. Messages reach Catch, which stores them in this list at namespace
// scope because the callback is given no pointer of the test's own. The log, the current module
// and the error catcher outlive a test, so SetUp prepares them and TearDown puts the last two
// back.
std::vector<std::wstring> caught;
// Joins the two parts with a bar, so a test can check the source by its prefix without fixing the
// wording of the message.
int BRACKWEN_CALL Catch(const wchar_t* source, const wchar_t* message) {
    caught.push_back(std::wstring(source) + L"|" + message);
    return 0;
}

class LayerManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearRecordingLayerLog();
        SetLayerModule(L"");
        caught.clear();
        previous_ = SetErrorCatcher(Catch);
    }
    void TearDown() override {
        // The manager goes first, while Catch is still installed, so a message raised during
        // shutdown does not reach the previous catcher.
        manager.reset();
        SetErrorCatcher(previous_);
        SetLayerModule(L"");
    }

    // Modules are found by the path they were loaded from: RecordingLayer is looked up as
    // ./plugin/RecordingLayer.dll. The pointer belongs to the manager and is of no use after a
    // reset.
    LayerModule* Module(const wchar_t* name) const {
        return manager->FindModule((std::wstring(L"./plugin/") + name + L".dll").c_str());
    }

    // GoogleTest builds a new fixture for each test, so counts start at zero and no module is
    // registered. The pointer lets a test end the manager early.
    std::unique_ptr<LayerManager> manager = std::make_unique<LayerManager>();
    ErrorCatcher previous_ = nullptr;
};

TEST_F(LayerManagerTest, EmptyNameMakesABuiltInLayerAndLoadsNothing) {
    LayerRecord* layer = manager->CreateLayer(L"", 1, 2, 8, 8);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->GetLayerType(), LAYER_TYPE_DEFAULT);
    EXPECT_EQ(layer->GetPosX(layer), 1);
    EXPECT_EQ(layer->GetWidth(layer), 8);
    EXPECT_EQ(manager->DefaultLive(), 1);
    EXPECT_EQ(manager->DefaultTotal(), 1);
    EXPECT_EQ(manager->AllLive(), 1);
    EXPECT_EQ(manager->AllTotal(), 1);
    // Built-in layers have counts of their own and add no entry to the module list.
    EXPECT_TRUE(manager->Modules().empty());
    EXPECT_TRUE(manager->IsLive(layer));
    manager->DestroyLayer(layer);
    EXPECT_EQ(manager->DefaultLive(), 0);
    // The total counts layers ever made, so destroying one lowers the live count alone.
    EXPECT_EQ(manager->DefaultTotal(), 1);
    EXPECT_EQ(manager->AllLive(), 0);
}

TEST_F(LayerManagerTest, NullNameStandsForTheCurrentLayerModule) {
    SetLayerModule(L"RecordingLayer");
    LayerRecord* layer = manager->CreateLayer(nullptr, 0, 0, 4, 4);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->GetLayerType(), L"Brackwen.Test.RecordingLayer");
    // Changing the current module affects later calls with a null name; the layer already made
    // keeps its type.
    SetLayerModule(L"");
    LayerRecord* builtIn = manager->CreateLayer(nullptr, 0, 0, 4, 4);
    ASSERT_NE(builtIn, nullptr);
    EXPECT_STREQ(builtIn->GetLayerType(), LAYER_TYPE_DEFAULT);
    // The current module is empty by now, yet this layer still has to go back to the module that
    // made it.
    manager->DestroyLayer(layer);
    manager->DestroyLayer(builtIn);
}

TEST_F(LayerManagerTest, AModuleIsLoadedAndInitializedOnce) {
    LayerRecord* first = manager->CreateLayer(L"RecordingLayer", 1, 2, 3, 4);
    LayerRecord* second = manager->CreateLayer(L"RecordingLayer", 5, 6, 7, 8);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Load and initialize appear once for two layers. Each layer then adds its create entry with
    // x, y, width and height, followed by one for the template.
    EXPECT_EQ(ReadRecordingLayerLog(), L"RecordingLayer:load;RecordingLayer:initialize(1,0);"
                                       L"RecordingLayer:create(1,2,3,4);RecordingLayer:template;"
                                       L"RecordingLayer:create(5,6,7,8);RecordingLayer:template;");
    ASSERT_EQ(manager->Modules().size(), 1u);
    LayerModule* module = Module(L"RecordingLayer");
    ASSERT_NE(module, nullptr);
    EXPECT_STREQ(module->TypeName(), L"Brackwen.Test.RecordingLayer");
    EXPECT_EQ(module->live, 2);
    EXPECT_EQ(module->total, 2);
    EXPECT_EQ(second->GetPosX(second), 5);
    EXPECT_EQ(second->GetHeight(second), 8);
}

TEST_F(LayerManagerTest, LiveAndTotalCountsPerType) {
    LayerRecord* a = manager->CreateLayer(L"RecordingLayer", 0, 0, 1, 1);
    LayerRecord* b = manager->CreateLayer(L"RecordingLayer", 0, 0, 1, 1);
    LayerRecord* c = manager->CreateLayer(L"SecondLayer", 0, 0, 1, 1);
    LayerRecord* d = manager->CreateLayer(L"", 0, 0, 1, 1);
    manager->DestroyLayer(a);
    manager->DestroyLayer(d);
    const LayerModule* recording = Module(L"RecordingLayer");
    const LayerModule* second = Module(L"SecondLayer");
    ASSERT_NE(recording, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(recording->live, 1);
    EXPECT_EQ(recording->total, 2);
    EXPECT_EQ(second->live, 1);
    EXPECT_EQ(second->total, 1);
    EXPECT_EQ(manager->DefaultLive(), 0);
    EXPECT_EQ(manager->DefaultTotal(), 1);
    // Live: one RecordingLayer and one SecondLayer make 2, as the built-in one is gone. Total: 2 +
    // 1 + 1 = 4.
    EXPECT_EQ(manager->AllLive(), 2);
    EXPECT_EQ(manager->AllTotal(), 4);
    EXPECT_EQ(CountRecordingLayerEvents(L"RecordingLayer:free"), 1);
    manager->DestroyLayer(b);
    manager->DestroyLayer(c);
    EXPECT_EQ(manager->AllLive(), 0);
}

TEST_F(LayerManagerTest, ASecondDestroyOfTheSameLayerChangesNothing) {
    LayerRecord* kept = manager->CreateLayer(L"RecordingLayer", 0, 0, 1, 1);
    LayerRecord* layer = manager->CreateLayer(L"RecordingLayer", 0, 0, 1, 1);
    manager->DestroyLayer(layer);
    // The pointer is stale by now, so the manager has to look it up among its live layers before
    // using it.
    manager->DestroyLayer(layer);
    EXPECT_EQ(CountRecordingLayerEvents(L"RecordingLayer:release"), 1);
    // A second decrease would give 0 here although the kept layer still exists.
    EXPECT_EQ(Module(L"RecordingLayer")->live, 1);
    EXPECT_EQ(manager->AllLive(), 1);
    EXPECT_TRUE(manager->IsLive(kept));

    // Built-in layers likewise: the record is freed once.
    LayerRecord* builtIn = manager->CreateLayer(L"", 0, 0, 1, 1);
    manager->DestroyLayer(builtIn);
    manager->DestroyLayer(builtIn);
    EXPECT_EQ(manager->DefaultLive(), 0);
    EXPECT_EQ(manager->AllLive(), 1);
}

TEST_F(LayerManagerTest, RecordsThatAreNotLiveLayersAreLeftAlone) {
    manager->DestroyLayer(nullptr);
    alignas(8) unsigned char block[DEFAULT_LAYER_RECORD_SIZE] = {};
    LayerRecord* record = reinterpret_cast<LayerRecord*>(block);
    manager->GetTemplate(record);
    manager->DestroyLayer(record);
    // Not released: the template still has its count.
    EXPECT_EQ(record->Release(record), 1);

    // A second manager keeps its own list, so a layer that is live in one is unknown to the other,
    // which must leave both the layer and its own counts alone.
    LayerManager other;
    LayerRecord* foreign = other.CreateLayer(L"", 0, 0, 1, 1);
    manager->DestroyLayer(foreign);
    EXPECT_EQ(manager->DefaultLive(), 0);
    EXPECT_EQ(manager->AllLive(), 0);
    EXPECT_TRUE(other.IsLive(foreign));
    other.DestroyLayer(foreign);

    LayerRecord* withoutRelease = manager->CreateLayer(L"", 0, 0, 1, 1);
    LayerReleaseFunction release = withoutRelease->Release;
    // Without a release function the layer cannot be given back, so it stays registered and
    // counted. Once the pointer is restored, the same call succeeds.
    withoutRelease->Release = nullptr;
    manager->DestroyLayer(withoutRelease);
    EXPECT_EQ(manager->AllLive(), 1);
    withoutRelease->Release = release;
    manager->DestroyLayer(withoutRelease);
    EXPECT_EQ(manager->AllLive(), 0);
}

TEST_F(LayerManagerTest, AMissingModuleKeepsNoEntryAndCountsNothing) {
    EXPECT_EQ(manager->CreateLayer(L"NoSuchLayerModule", 0, 0, 4, 4), nullptr);
    // Asked a second time to show that a failed load leaves no entry behind to be found later.
    EXPECT_EQ(manager->CreateLayer(L"NoSuchLayerModule", 0, 0, 4, 4), nullptr);
    EXPECT_TRUE(manager->Modules().empty());
    EXPECT_EQ(manager->AllTotal(), 0);
    EXPECT_EQ(manager->DefaultTotal(), 0);
    // A module that is not there gives null without a message, unlike the refused names further
    // down.
    EXPECT_TRUE(caught.empty());
}

TEST_F(LayerManagerTest, AModuleThatMakesNoLayerStaysLoadedWithoutAType) {
    EXPECT_EQ(manager->CreateLayer(L"BareLayer", 0, 0, 4, 4), nullptr);
    EXPECT_EQ(manager->CreateLayer(L"BareLayer", 0, 0, 4, 4), nullptr);
    // Two attempts but one initialize: the module stays loaded although it made no layer.
    EXPECT_EQ(CountRecordingLayerEvents(L"BareLayer:initialize(1,0)"), 1);
    const LayerModule* bare = Module(L"BareLayer");
    ASSERT_NE(bare, nullptr);
    // The type name is learned from a layer the module has made, so it stays null until one
    // succeeds.
    EXPECT_EQ(bare->TypeName(), nullptr);

    // This x value makes the module's create call fail, which gives a module that is able to make
    // layers but has made none so far.
    EXPECT_EQ(manager->CreateLayer(L"RecordingLayer", RecordingLayerFailX, 0, 4, 4), nullptr);
    const LayerModule* recording = Module(L"RecordingLayer");
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->TypeName(), nullptr);
    EXPECT_EQ(recording->total, 0);
    EXPECT_EQ(manager->AllTotal(), 0);
    EXPECT_EQ(manager->Modules().size(), 2u);
}

TEST_F(LayerManagerTest, AModuleWithoutInitializeStillMakesLayers) {
    LayerRecord* layer = manager->CreateLayer(L"SilentLayer", 0, 0, 4, 4);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(CountRecordingLayerEvents(L"SilentLayer:initialize(0,0)"), 0);
    manager.reset();
    // A module may do without initialize and terminate. It is unloaded like the others, as the
    // next check shows.
    EXPECT_EQ(CountRecordingLayerEvents(L"SilentLayer:terminate"), 0);
    EXPECT_EQ(CountRecordingLayerEvents(L"SilentLayer:unload"), 1);
}

// A module name is a file name: anything that would reach outside the plug-in folder is
// refused with a message and loads nothing.
class LayerManagerModuleName : public LayerManagerTest,
                               public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(LayerManagerModuleName, PathsAreRefused) {
    EXPECT_EQ(manager->CreateLayer(GetParam(), 0, 0, 4, 4), nullptr);
    EXPECT_TRUE(manager->Modules().empty());
    EXPECT_EQ(CountRecordingLayerEvents(L"RecordingLayer:load"), 0);
    ASSERT_EQ(caught.size(), 1u);
    // With a start position of 0, rfind can match only at the beginning, so this is a test for the
    // prefix.
    EXPECT_EQ(caught[0].rfind(L"LayerManager::CreateLayer|", 0), 0u);
}

// The first two names lead out of the plug-in folder and back to a module that exists. Without the
// refusal they would load, which is why the test counts load entries. The others cover a leading
// separator and a drive prefix.
INSTANTIATE_TEST_SUITE_P(Names, LayerManagerModuleName,
                         ::testing::Values(L"../plugin/RecordingLayer",
                                           L"..\\plugin\\RecordingLayer", L"/RecordingLayer",
                                           L"C:RecordingLayer"));

TEST_F(LayerManagerTest, TerminatesAndUnloadsEveryModuleInLoadOrder) {
    // SecondLayer is loaded first, so the expected order is that of loading and not of the
    // alphabet.
    LayerRecord* live = manager->CreateLayer(L"SecondLayer", 0, 0, 1, 1);
    ASSERT_NE(live, nullptr);
    manager->CreateLayer(L"RecordingLayer", 0, 0, 1, 1);
    ClearRecordingLayerLog();
    manager.reset();
    // Live layers are not released: their module is gone.
    EXPECT_EQ(ReadRecordingLayerLog(), L"SecondLayer:terminate;SecondLayer:unload;"
                                       L"RecordingLayer:terminate;RecordingLayer:unload;");
}

TEST_F(LayerManagerTest, TemplatesComeFromTheCurrentModuleOnlyWhenItIsLoaded) {
    SetLayerModule(L"RecordingLayer");
    // Being current is not enough. Until the module is loaded, size and template come from the
    // built-in layer, and asking for them loads nothing.
    EXPECT_EQ(manager->GetTemplateSize(), DEFAULT_LAYER_RECORD_SIZE);
    alignas(8) unsigned char block[DEFAULT_LAYER_RECORD_SIZE] = {};
    LayerRecord* record = reinterpret_cast<LayerRecord*>(block);
    manager->GetTemplate(record);
    EXPECT_STREQ(record->GetLayerType(), LAYER_TYPE_DEFAULT);
    EXPECT_EQ(CountRecordingLayerEvents(L"RecordingLayer:load"), 0);
    // Releases what the built-in template holds before the same block is used for the next one.
    record->Release(record);

    LayerRecord* layer = manager->CreateLayer(nullptr, 0, 0, 1, 1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(manager->GetTemplateSize(), RecordingLayerSize);
    std::memset(block, 0, sizeof(block));
    manager->GetTemplate(record);
    EXPECT_STREQ(record->GetLayerType(), L"Brackwen.Test.RecordingLayer");
    // One entry comes from creating the layer and one from GetTemplate.
    EXPECT_EQ(CountRecordingLayerEvents(L"RecordingLayer:template"), 2);
    EXPECT_EQ(record->Release(record), 1);
    EXPECT_EQ(record->Release(record), 0);
    manager->DestroyLayer(layer);
}

TEST_F(LayerManagerTest, ACurrentModuleWithoutTemplateExportsGivesZeroAndLeavesTheBuffer) {
    SetLayerModule(L"BareLayer");
    // The result is null, but the call leaves the module loaded, which the next checks depend on.
    manager->CreateLayer(nullptr, 0, 0, 1, 1);
    // A loaded current module is asked even if it has no template exports. The answer is then 0,
    // with no return to the built-in size.
    EXPECT_EQ(manager->GetTemplateSize(), 0);
    unsigned char block[DEFAULT_LAYER_RECORD_SIZE];
    // A recognisable fill shows that not one byte of the buffer was written.
    std::memset(block, 0x5A, sizeof(block));
    manager->GetTemplate(reinterpret_cast<LayerRecord*>(block));
    for (unsigned char byte : block)
        ASSERT_EQ(byte, 0x5A);
    manager->GetTemplate(nullptr);
}

TEST_F(LayerManagerTest, ResetAndRestoreReachEveryLiveLayerOldestFirst) {
    // With no layers at all the walk does nothing.
    manager->ResetLayers();
    EXPECT_EQ(ReadRecordingLayerLog(), L"");
    LayerRecord* a = manager->CreateLayer(L"RecordingLayer", 0, 0, 1, 1);
    LayerRecord* gone = manager->CreateLayer(L"RecordingLayer", 0, 0, 1, 1);
    manager->CreateLayer(L"", 0, 0, 1, 1);
    LayerRecord* b = manager->CreateLayer(L"SecondLayer", 0, 0, 1, 1);
    // Destroyed from the middle of the list, so the order of the remaining layers has to survive a
    // removal.
    manager->DestroyLayer(gone);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ClearRecordingLayerLog();
    manager->ResetLayers();
    manager->RestoreLayers();
    // All layers get Reset before any gets Restore, because these are two separate walks. The
    // built-in layer writes no log, so it does not appear.
    EXPECT_EQ(ReadRecordingLayerLog(),
              L"RecordingLayer:invoke:Reset;SecondLayer:invoke:Reset;"
              L"RecordingLayer:invoke:Restore;SecondLayer:invoke:Restore;");
}

TEST_F(LayerManagerTest, InitializeReceivesTheDeviceManagerSetAtLoadTime) {
    alignas(8) char fake[16] = {};
    manager->SetDeviceManager(reinterpret_cast<d3d9::ID3d9Manager*>(fake));
    manager->CreateLayer(L"RecordingLayer", 0, 0, 1, 1);
    EXPECT_EQ(CountRecordingLayerEvents(L"RecordingLayer:initialize(1,0)"), 1);
}

// A retired root leaves the counts and the Reset/Restore walk but is not released: the script
// may hold it. It is released once, by DestroyRetiredRoots, by DestroyLayer or at the end.
TEST_F(LayerManagerTest, RetiredRootsAreKeptUntilDestroyed) {
    LayerRecord* root = manager->CreateLayer(L"RecordingLayer", 0, 0, 4, 4);
    LayerRecord* other = manager->CreateLayer(L"RecordingLayer", 0, 0, 4, 4);
    ASSERT_NE(root, nullptr);
    manager->RetireRootLayer(root);
    // Repeated on purpose: the live count must fall from 2 to 1 once, and not on to 0.
    manager->RetireRootLayer(root);
    EXPECT_TRUE(manager->IsRetired(root));
    EXPECT_FALSE(manager->IsLive(root));
    EXPECT_EQ(manager->AllLive(), 1);
    EXPECT_EQ(Module(L"RecordingLayer")->live, 1);
    ClearRecordingLayerLog();
    manager->ResetLayers();
    // The one entry comes from the other layer; the retired root is passed over.
    EXPECT_EQ(CountRecordingLayerEvents(L"RecordingLayer:invoke:Reset"), 1);
    // Still a working record.
    root->SetPos(root, 3, 4);
    EXPECT_EQ(root->GetPosX(root), 3);
    EXPECT_EQ(CountRecordingLayerEvents(L"RecordingLayer:free"), 0);

    manager->DestroyRetiredRoots();
    EXPECT_FALSE(manager->IsRetired(root));
    EXPECT_EQ(CountRecordingLayerEvents(L"RecordingLayer:free"), 1);
    // The root has been released already and is on neither list, so this call must find nothing to
    // do.
    manager->DestroyLayer(root);
    EXPECT_EQ(CountRecordingLayerEvents(L"RecordingLayer:free"), 1);
    EXPECT_EQ(manager->AllLive(), 1);

    // One the script destroys itself is released once; one left over goes with the registry.
    LayerRecord* destroyed = manager->CreateLayer(L"", 0, 0, 4, 4);
    manager->RetireRootLayer(destroyed);
    manager->DestroyLayer(destroyed);
    EXPECT_FALSE(manager->IsRetired(destroyed));
    // The count fell when the layer was retired. Destroying it afterwards must not lower it again,
    // which would give -1.
    EXPECT_EQ(manager->DefaultLive(), 0);
    manager->RetireRootLayer(other);
    ClearRecordingLayerLog();
    manager.reset();
    // The retired root is released before terminate and unload, because its release code lives in
    // the module. Layers still live at this point are not released, as the load order test shows.
    EXPECT_EQ(ReadRecordingLayerLog(), L"RecordingLayer:release;RecordingLayer:free;"
                                       L"RecordingLayer:terminate;RecordingLayer:unload;");
}

// The program's thread and the frame thread make and destroy layers at the same time, the
// first layers of a module among them; the debug overlay reads the modules meanwhile.
TEST_F(LayerManagerTest, TwoThreadsCreatingAndDestroyingLayers) {
    constexpr int Rounds = 3000;
    // A thread routine receives a single pointer, so everything one thread needs is gathered here.
    struct Work {
        LayerManager* manager;
        const wchar_t* name;
        HANDLE start;
        int made;
    };
    // A manual-reset event stays set, so one SetEvent lets both threads through and they start
    // close together.
    HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // One thread makes built-in layers and the other module layers, so both kinds of count change
    // at once while the module is being loaded.
    Work works[2] = {{manager.get(), L"", start, 0}, {manager.get(), L"SilentLayer", start, 0}};
    const LPTHREAD_START_ROUTINE run = [](void* argument) WINAPI -> DWORD {
        auto* work = static_cast<Work*>(argument);
        WaitForSingleObject(work->start, INFINITE);
        LayerRecord* kept[4] = {};
        for (int i = 0; i < Rounds; ++i) {
            LayerRecord* layer = work->manager->CreateLayer(work->name, i, 0, 2, 2);
            if (!layer)
                continue;
            // Written by its own thread alone and read after both have ended, so a plain int is
            // enough.
            ++work->made;
            // Puts the new layer in its slot and takes out the one made four rounds earlier. That
            // keeps up to four layers alive per thread, so the live list is seldom empty. In the
            // first four rounds the slot holds null, which DestroyLayer ignores.
            std::swap(layer, kept[i % 4]);
            work->manager->DestroyLayer(layer);
            // Reads the module list now and then while the other thread may be adding to it.
            if (i % 64 == 0)
                work->manager->Modules();
        }
        // Destroys the four layers still held, without which the live counts would not end at 0.
        for (LayerRecord* layer : kept)
            work->manager->DestroyLayer(layer);
        return 0;
    };
    HANDLE threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = CreateThread(nullptr, 0, run, &works[i], 0, nullptr);
    SetEvent(start);
    // The limit of 60000 ms turns a deadlock into a failed test instead of a run that hangs.
    ASSERT_EQ(WaitForMultipleObjects(2, threads, TRUE, 60000), WAIT_OBJECT_0);
    for (HANDLE thread : threads)
        CloseHandle(thread);
    CloseHandle(start);

    EXPECT_EQ(works[0].made, Rounds);
    EXPECT_EQ(works[1].made, Rounds);
    EXPECT_EQ(manager->AllLive(), 0);
    // Both threads made 3000 layers, so 6000 in all, half of them built-in. A lost update would
    // leave the total short.
    EXPECT_EQ(manager->AllTotal(), 2 * Rounds);
    EXPECT_EQ(manager->DefaultLive(), 0);
    EXPECT_EQ(manager->DefaultTotal(), Rounds);
    // One entry, although thousands of layers were asked of the module: later requests find the
    // loaded one.
    ASSERT_EQ(manager->Modules().size(), 1u);
    const LayerModule* silent = Module(L"SilentLayer");
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->live, 0);
    EXPECT_EQ(silent->total, Rounds);
}

} // namespace
