// The tone kernels against the reference, for every colour: 2^24 pixels, each with its own
// alpha byte, for a table of shifts from the no-change set out to the extremes.
#include "ToneReference.h"
#include "tone/ToneShift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <limits>
#include <thread>
#include <vector>

namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr int Side = 4096; // 4096 rows of 4096 pixels: every colour once

struct Shift {
    float dh, ds, dv;
};

// Every colour, with an alpha byte that varies from pixel to pixel.
uint32_t EveryColour(uint32_t i) {
    return ((i * 2654435761u) & 0xFF000000u) | i;
}

struct Mismatch {
    uint32_t pixel, shifted, expected;
};

// Every colour through the kernel a row at a time, each row against the reference, on several
// threads: the reference alone would take seconds. The mismatches, the first few kept.
std::vector<Mismatch> Mismatches(const Shift& s, size_t& count) {
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::vector<Mismatch>> found(threads);
    std::vector<size_t> counts(threads, 0);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::vector<uint32_t> row(Side);
            uint32_t* rows[] = {row.data()};
            for (uint32_t y = Side * t / threads; y < Side * (t + 1) / threads; ++y) {
                for (uint32_t x = 0; x < Side; ++x)
                    row[x] = EveryColour(y * Side + x);
                ShiftTone(rows, Side, 1, s.dh, s.ds, s.dv);
                for (uint32_t x = 0; x < Side; ++x) {
                    const uint32_t pixel = EveryColour(y * Side + x);
                    const uint32_t expected = tonereference::Shift(pixel, s.dh, s.ds, s.dv);
                    if (row[x] != expected && counts[t]++ < 5)
                        found[t].push_back({pixel, row[x], expected});
                }
            }
        });
    for (auto& worker : workers)
        worker.join();
    std::vector<Mismatch> all;
    count = 0;
    for (unsigned t = 0; t < threads; ++t) {
        count += counts[t];
        all.insert(all.end(), found[t].begin(), found[t].end());
    }
    return all;
}

class ToneShiftTest : public ::testing::TestWithParam<Shift> {
protected:
    void TearDown() override { SelectToneKernel(VectorKernel::Automatic); }
};

TEST_P(ToneShiftTest, EveryColourAsTheReferenceGivesIt) {
    size_t count = 0;
    for (const Mismatch& m : Mismatches(GetParam(), count))
        ADD_FAILURE() << std::hex << "pixel 0x" << m.pixel << " gives 0x" << m.shifted
                      << ", the reference 0x" << m.expected;
    EXPECT_EQ(0u, count);
}

INSTANTIATE_TEST_SUITE_P(
    Shifts, ToneShiftTest,
    ::testing::Values(
        // No change, and no change written with negative zeros.
        Shift{0, 0, 0}, Shift{-0.0f, -0.0f, -0.0f},
        // What a game asks for.
        Shift{30, 0.1f, -0.05f}, Shift{200, -0.3f, 0.2f}, Shift{-45.5f, 0.7f, -0.6f},
        // Hue shifts around the circle and far beyond it: the wrap's every branch.
        Shift{180, 0, 0}, Shift{-180, 0, 0}, Shift{359.99f, 0, 0}, Shift{-359.99f, 0, 0},
        Shift{360, 0, 0}, Shift{-360, 0, 0}, Shift{720, 0, 0}, Shift{1e-30f, 0, 0},
        Shift{-1e-30f, 0, 0}, Shift{-719.5f, 0, 0}, Shift{725, 0.5f, 0.5f}, Shift{-5000, 0, 0},
        Shift{12345.678f, 0, 0}, Shift{-98765.4f, 0, 0}, Shift{8388607.0f, 0, 0},
        Shift{16777215.0f, 0, 0}, Shift{-16777216.0f, 0, 0}, Shift{3e7f, 0, 0}, Shift{3.6e9f, 0, 0},
        Shift{FLT_MAX, 0, 0}, Shift{-FLT_MAX, 0, 0}, Shift{Inf, 0, 0}, Shift{-Inf, 0, 0},
        Shift{NaN, 0, 0},
        // Saturation: to grey, to full, past both ends, tiny, denormal, not a number.
        Shift{0, 1, 0}, Shift{0, -1, 0}, Shift{0, 0.5f, 0}, Shift{0, -0.5f, 0}, Shift{0, 2, 0},
        Shift{0, 1e-8f, 0}, Shift{0, 1e-40f, 0}, Shift{0, NaN, 0}, Shift{0, Inf, 0},
        Shift{0, -Inf, 0},
        // Value: to black, to white, past both ends, not a number.
        Shift{0, 0, 1}, Shift{0, 0, -1}, Shift{0, 0, 0.5f}, Shift{0, 0, -0.25f}, Shift{0, 0, 1e30f},
        Shift{0, 0, NaN}, Shift{0, 0, -Inf},
        // Saturation lifting greys into colour with a hue shift, and everything at once.
        Shift{75, 0.4f, 0}, Shift{NaN, NaN, NaN}, Shift{-Inf, Inf, -Inf}),
    [](const ::testing::TestParamInfo<Shift>& info) { return "Set" + std::to_string(info.index); });

// Both kernels on short rows, so that the lanes' leftovers and missing rows are covered.
TEST(ToneShift, EachKernelTakesRowsOfAnyWidthAndSkipsMissingRows) {
    for (VectorKernel kernel : {VectorKernel::Scalar, VectorKernel::Avx2}) {
        if (!SelectToneKernel(kernel))
            continue;
        for (int width : {1, 3, 4, 5, 7, 8, 13}) {
            std::vector<uint32_t> first(width), third(width), expected(width);
            for (int x = 0; x < width; ++x) {
                first[x] = EveryColour(0x00345678u + 0x010203u * x * 37);
                third[x] = EveryColour(0x00FF0010u + 0x0305u * x);
            }
            std::vector<uint32_t> keptFirst = first, keptThird = third;
            uint32_t* rows[] = {first.data(), nullptr, third.data()};
            ShiftTone(rows, width, 3, 100, 0.25f, -0.1f);
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(tonereference::Shift(keptFirst[x], 100, 0.25f, -0.1f), first[x]);
                EXPECT_EQ(tonereference::Shift(keptThird[x], 100, 0.25f, -0.1f), third[x]);
            }
        }
    }
    SelectToneKernel(VectorKernel::Automatic);
}

} // namespace
