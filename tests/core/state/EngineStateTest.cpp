// The engine state's values after construction, the drives found at first need, the memory
// figures and the overlay's lines for each set of switches.
#include "BrackwenSettings.h"
#include "RecordingLayerLog.h"
#include "state/EngineState.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<EngineState::DebugLine>;

// Flags not listed keep their value, so calls add up.
void SwitchOn(EngineState& state, std::initializer_list<int> flags) {
    for (int flag : flags)
        state.debugFlags[flag] = true;
}

// The line at position y; fails the test when there is none.
std::wstring LineAt(const Lines& lines, int y) {
    for (const EngineState::DebugLine& line : lines) {
        if (line.y == y) {
            // A wrong x is reported without ending the search, so the caller still gets the text
            // to compare.
            EXPECT_EQ(10, line.x);
            return line.text;
        }
    }
    // This records the failure but does not leave the function, so a value still has to be
    // returned.
    ADD_FAILURE() << "no line at y = " << y;
    return L"";
}

TEST(EngineState, ConstructionGivesTheValuesAtLoad) {
    EngineState state;
    for (const std::atomic<bool>& flag : state.debugFlags)
        EXPECT_FALSE(flag.load());
    EXPECT_STREQ(L"計測中です", state.statusLine);
    const LOGFONTW& font = state.overlayFont;
    // A negative height asks GDI for a character height of 18 pixels rather than a cell height. It
    // equals the distance between overlay lines.
    EXPECT_EQ(-18, font.lfHeight);
    EXPECT_EQ(0, font.lfWidth);
    EXPECT_EQ(0, font.lfEscapement);
    EXPECT_EQ(0, font.lfOrientation);
    EXPECT_EQ(400, font.lfWeight);
    // The members are joined with OR, so one comparison with zero covers all three.
    EXPECT_EQ(0, font.lfItalic | font.lfUnderline | font.lfStrikeOut);
    EXPECT_EQ(128, font.lfCharSet);
    EXPECT_EQ(4, font.lfOutPrecision);
    EXPECT_EQ(0, font.lfClipPrecision | font.lfQuality | font.lfPitchAndFamily);
    EXPECT_STREQ(L"ＭＳ ゴシック", font.lfFaceName);
    EXPECT_EQ(30u, state.frameStatistics.maxFps.load());
    EXPECT_EQ(2184533u, state.frameStatistics.period.load());
    EXPECT_EQ(0, state.frameStatistics.counter.load());
    EXPECT_EQ(0u, state.frameStatistics.accumulator.load());
    EXPECT_TRUE(state.layerManager.Modules().empty());
    // GlobalMemoryStatusEx fails unless this member holds the structure's size: two 4-byte and
    // seven 8-byte members make 64.
    EXPECT_EQ(64u, state.memoryStatus.dwLength);
    EXPECT_NE(0u, state.GetMemoryStatusMBytes(0));
    // Nothing has asked for the drives yet.
    EXPECT_FALSE(state.DrivesEnumerated());
    EXPECT_TRUE(state.drives.empty());
}

TEST(EngineState, DrivesAreQueriedAtTheFirstNeedWithoutTheCriticalErrorDialog) {
    EngineState state;
    // The error mode belongs to the thread and would outlast the query, so a change made for the
    // query has to be undone before FindDriveInfo returns.
    const UINT before = GetThreadErrorMode();
    const DriveInfo* c = state.FindDriveInfo(L'c');
    EXPECT_TRUE(state.DrivesEnumerated());
    EXPECT_EQ(before, GetThreadErrorMode());
    ASSERT_NE(nullptr, c);
    // The same pointer comes back, so the lookup ignores the letter's case and finds the existing
    // record instead of making a new one.
    EXPECT_EQ(c, state.FindDriveInfo(L'C'));
    EXPECT_STREQ(L"C:", c->driveName);
    EXPECT_STREQ(L"Fixed       ", c->typeName);

    // One record per drive letter present, in letter order.
    const DWORD mask = GetLogicalDrives();
    size_t expected = 0;
    for (int i = 0; i < 26; ++i) {
        const wchar_t letter = static_cast<wchar_t>(L'A' + i);
        const DriveInfo* drive = state.FindDriveInfo(letter);
        if (mask & (1u << i)) {
            ASSERT_NE(nullptr, drive) << char('A' + i);
            // The index advances only for letters that are present. With C: and E: alone,
            // drives[0] has to be C: and drives[1] E:.
            EXPECT_EQ(state.drives[expected++].get(), drive);
        } else {
            EXPECT_EQ(nullptr, drive) << char('A' + i);
        }
    }
    // The loop finds missing or misplaced records; this comparison finds surplus ones.
    EXPECT_EQ(expected, state.drives.size());
}

TEST(EngineState, DriveTypeNamesFollowTheDriveTypeTable) {
    // The names for types 0 to 6 are padded to 12 characters, which keeps the columns after them
    // aligned in the drive lines. Type 7 is the first value past the named ones.
    const wchar_t* expected[] = {L"Unknown     ", L"NoRootDir   ", L"Removable   ", L"Fixed       ",
                                 L"NetWorkDrive", L"CD-ROM      ", L"RAMDisk     ", L""};
    for (unsigned type = 0; type < 8; ++type)
        EXPECT_STREQ(expected[type], DriveTypeName(type)) << type;
    EXPECT_STREQ(L"", DriveTypeName(0xFFFFFFFFu));
}

TEST(EngineState, MemoryFiguresAreWholeMebibytesOfTheirMembers) {
    EngineState state;
    // The reference reads the figures the state itself holds. A new query could return other
    // values for the available memory.
    const MEMORYSTATUSEX& m = state.memoryStatus;
    const DWORDLONG members[] = {m.ullTotalPhys, m.ullTotalPageFile, m.ullTotalVirtual,
                                 m.ullAvailPhys, m.ullAvailPageFile, m.ullAvailVirtual};
    // Indexes 0 to 2 are the totals and 3 to 5 the available amounts. The shift by 20 divides by
    // 1048576 and rounds down, so 8589934592 bytes become 8192.
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(static_cast<uint32_t>(members[index] >> 20), state.GetMemoryStatusMBytes(index));
    // Indexes just outside the range on both sides, and one far beyond it, give zero instead of
    // reading another member.
    for (int index : {-1, 6, 1000})
        EXPECT_EQ(0u, state.GetMemoryStatusMBytes(index)) << index;
}

// Where each block starts for a set of switches, and its first line.
struct LayoutCase {
    std::vector<int> flags;
    // Each pair holds a y position and the text expected there. Lines not listed here are checked
    // only through the line count and their order.
    std::vector<std::pair<int, const wchar_t*>> starts;
    size_t lineCount;
};

class OverlayLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(OverlayLayout, BlocksStartWhereTheSwitchesPutThem) {
    EngineState state;
    for (int flag : GetParam().flags)
        state.debugFlags[flag] = true;
    const Lines lines = state.ComposeDebugInfo();
    EXPECT_EQ(GetParam().lineCount, lines.size());
    for (const auto& start : GetParam().starts)
        EXPECT_EQ(start.second, LineAt(lines, start.first)) << start.first;
    // Strictly rising positions mean that no two lines share a row. The loop starts at 1, so a
    // layout with no line or a single one passes without a comparison.
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_LT(lines[i - 1].y, lines[i].y);
}

// Lines are 18 apart and start at 10. In the last case the status line is at 10, its blank line at
// 28 and the memory block at 46. That block's seven lines end with the one at 154, so the plug-in
// block starts at 190 after a blank at 172. Its four lines end with the one at 244, and the layer
// block starts at 280. Blank lines take up space but are not in the returned list, hence 1 + 7 + 4
// + 2 lines.
INSTANTIATE_TEST_SUITE_P(
    Switches, OverlayLayout,
    ::testing::Values(LayoutCase{{0}, {}, 0},
                      // Index 2 only stores its value.
                      LayoutCase{{0, 2}, {}, 0}, LayoutCase{{0, 1}, {{10, L"計測中です"}}, 1},
                      LayoutCase{{0, 3}, {{10, L"System Memory"}}, 7},
                      LayoutCase{{0, 1, 3}, {{10, L"計測中です"}, {46, L"System Memory"}}, 8},
                      LayoutCase{{0, 5},
                                 {{10, L"Plugin Info"},
                                  {28, L"Plugin Path     = \"./plugin/\""},
                                  {46, L"Scripter Module = \"tovel.dll\""},
                                  {64, L"Sound Module    = \"brenmar.dll\""}},
                                 4},
                      // A blank line after each block; the layer block ends the overlay.
                      LayoutCase{{0, 1, 3, 5, 6},
                                 {{10, L"計測中です"},
                                  {46, L"System Memory"},
                                  {64 + 6 * 18 + 18, L"Plugin Info"},
                                  {190 + 4 * 18 + 18, L"Layer Info"},
                                  {280 + 18, L"Layer type  0 : cur   0; total   0; "
                                             L"\"Brackwen.Oressilvan.DefaultLayer.1\""}},
                                 1 + 7 + 4 + 2}));

TEST(OverlayLines, MemoryLinesNameTheirFiguresInOrder) {
    EngineState state;
    SwitchOn(state, {0, 3});
    const Lines lines = state.ComposeDebugInfo();
    ASSERT_EQ(7u, lines.size());
    // The overlay pairs each total with its available amount, while the figures are numbered
    // totals first. The indexes therefore run 0, 3, 1, 4, 2, 5.
    const struct {
        const wchar_t* label;
        int figure;
    } expected[] = {{L"  Total Physical Memory     : ", 0}, {L"  Available Physical Memory : ", 3},
                    {L"  Total Page File           : ", 1}, {L"  Available Total Page File : ", 4},
                    {L"  Total Virtual Memory      : ", 2}, {L"  Available Virtual Memory  : ", 5}};
    for (int i = 0; i < 6; ++i) {
        const std::wstring text = lines[i + 1].text;
        EXPECT_EQ(28 + 18 * i, lines[i + 1].y);
        EXPECT_EQ(0u, text.find(expected[i].label)) << i;
        // Only label and unit are checked for all six lines, since the available amounts can
        // change at any moment.
        EXPECT_EQ(L"MByte", text.substr(text.size() - 5));
    }
    // Totals do not move between the query and the test's own.
    wchar_t total[64];
    // The number is padded to six places. The 30 characters of the label, six digits and the unit
    // make 41, which fits the buffer.
    _snwprintf(total, 64, L"  Total Physical Memory     : %6ldMByte",
               static_cast<long>(state.GetMemoryStatusMBytes(0)));
    EXPECT_STREQ(total, lines[1].text);
}

TEST(OverlayLines, DriveLinesCarryTheVolumeData) {
    EngineState state;
    SwitchOn(state, {0, 4});
    const Lines lines = state.ComposeDebugInfo();
    ASSERT_EQ(L"Strage Drive", LineAt(lines, 10));
    const DriveInfo* c = state.FindDriveInfo(L'C');
    ASSERT_NE(nullptr, c);
    wchar_t expected[EngineState::LineLength];
    // The serial number is shown as two halves of four hexadecimal digits, so 0x1234ABCD reads
    // 1234-ABCD.
    _snwprintf(expected, EngineState::LineLength,
               L"C: Fixed        Vol: %s Sn: %04X-%04X Max: %d Sys: %s", c->volumeName,
               static_cast<unsigned>(c->volumeSerialNumber >> 16),
               static_cast<unsigned>(c->volumeSerialNumber & 0xFFFF),
               static_cast<int>(c->maximumComponentLength), c->fileSystemName);
    // The place of the line for C: depends on which drives come before it, so all lines are
    // searched.
    bool found = false;
    for (const EngineState::DebugLine& line : lines)
        found = found || std::wcscmp(line.text, expected) == 0;
    EXPECT_TRUE(found) << "no line for C:";
    // Both sides carry an extra one: the block is its heading and one line per drive.
    EXPECT_EQ(2 + state.drives.size(), lines.size() + 1);
}

TEST(OverlayLines, TheStatusLineShowsTheRateOnceSixteenFramesAreCounted) {
    EngineState state;
    SwitchOn(state, {0, 1});
    // The variable is static because the clock's functions are lambdas without captures, which can
    // still reach a static variable.
    static uint32_t now = 1000;
    // Sleeping only moves the counter forward, so the test takes no real time and each run
    // measures the same rate.
    const PacerClock clock = {[] { return now; },
                              [](uint32_t milliseconds) { now += milliseconds; }};
    state.frameStatistics.SetMaxFps(50, clock);
    // Fifteen frames are one short of the first measurement, so the initial text must still stand.
    for (int frame = 0; frame < 15; ++frame)
        WaitForNextFrame(state.frameStatistics, clock);
    EXPECT_EQ(L"計測中です", LineAt(state.ComposeDebugInfo(), 10));
    // These bring the count to 20, past the sixteen needed.
    for (int frame = 0; frame < 5; ++frame)
        WaitForNextFrame(state.frameStatistics, clock);
    const std::wstring text = LineAt(state.ComposeDebugInfo(), 10);
    wchar_t expected[64];
    _snwprintf(expected, 64, L"FPS=%3d/%3d : CPU=%3d%%",
               static_cast<int>(GetMeasuredFps(state.frameStatistics)), 50,
               static_cast<int>(GetFrameLoad(state.frameStatistics)));
    EXPECT_EQ(expected, text);
    // The text above is built from the engine's own figures, so a wrong rate would appear on both
    // sides. This fixes the rate at 50, leaving only the load open.
    EXPECT_EQ(0u, text.find(L"FPS= 50/ 50 : CPU="));
    // The text stays until the next measured rate.
    EXPECT_EQ(text, state.statusLine);
    state.frameStatistics.SetMaxFps(50, clock);
    EXPECT_EQ(text, LineAt(state.ComposeDebugInfo(), 10));
}

TEST(OverlayLines, LongPathsAndNamesAreCutToTheLineAndTerminated) {
    // The label takes 19 characters, so with the name and the closing quote the line would need 19
    // + 259 + 1 = 279, more than the 255 that fit.
    const std::wstring longName(259, L'p');
    SetPluginPath(longName.c_str());
    SetScripterModule(longName.c_str());
    EngineState state;
    SwitchOn(state, {0, 5});
    const Lines lines = state.ComposeDebugInfo();
    // Both settings are global. They are restored before the first assertion that can end the
    // test, and the composed lines must keep the long text regardless.
    SetPluginPath(L"./plugin/");
    SetScripterModule(L"tovel.dll");
    ASSERT_EQ(4u, lines.size());
    for (int i : {1, 2}) {
        EXPECT_EQ(255u, std::wcslen(lines[i].text)) << i;
        // The last character is still part of the name: the cut drops the closing quote along with
        // the name's end.
        EXPECT_EQ(L'p', lines[i].text[254]);
    }
    EXPECT_EQ(0u, std::wstring(lines[1].text).find(L"Plugin Path     = \"ppp"));
    // The line after the two cut ones must come out whole.
    EXPECT_EQ(L"Sound Module    = \"brenmar.dll\"", std::wstring(lines[3].text));
}

TEST(OverlayLines, LayerLinesCountEachModuleInRegistrationOrder) {
    ClearRecordingLayerLog();
    EngineState state;
    SwitchOn(state, {0, 6});
    // A module that has made no layer yet has no type identifier.
    EXPECT_EQ(nullptr,
              state.layerManager.CreateLayer(L"RecordingLayer", RecordingLayerFailX, 0, 1, 1));
    Lines lines = state.ComposeDebugInfo();
    ASSERT_EQ(3u, lines.size());
    // The heading is at 10 and the built-in module at 28, so the recording module, registered
    // second, is at 46. The failed creation registered the module but counted no layer.
    EXPECT_EQ(L"Layer type  1 : cur   0; total   0; \"(null)\"", LineAt(lines, 46));

    LayerRecord* built = state.layerManager.CreateLayer(L"", 0, 0, 4, 4);
    LayerRecord* first = state.layerManager.CreateLayer(L"RecordingLayer", 0, 0, 4, 4);
    LayerRecord* second = state.layerManager.CreateLayer(L"RecordingLayer", 0, 0, 4, 4);
    // Destroying a layer lowers the current count and leaves the total alone, which is what tells
    // the two figures apart below.
    state.layerManager.DestroyLayer(first);
    lines = state.ComposeDebugInfo();
    EXPECT_EQ(L"Layer Info", LineAt(lines, 10));
    EXPECT_EQ(L"Layer type  0 : cur   1; total   1; \"Brackwen.Oressilvan.DefaultLayer.1\"",
              LineAt(lines, 28));
    // Two layers were made and one destroyed. The failed attempt at the start is still not in the
    // total.
    EXPECT_EQ(L"Layer type  1 : cur   1; total   2; \"Brackwen.Test.RecordingLayer\"",
              LineAt(lines, 46));
    // The remaining layers go back to their manager before the state that owns it leaves scope.
    state.layerManager.DestroyLayer(second);
    state.layerManager.DestroyLayer(built);
}

} // namespace
