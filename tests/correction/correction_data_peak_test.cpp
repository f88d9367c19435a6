// The peak heap of a load over adversarial texts of the largest size a source
// can have: at most four times the source's size plus 1 MiB, whatever the
// text. The counting allocator of alloc_failure.h measures it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "temp_folder.h"
#include "case_name.h"
#include "correction/correction_data.h"
#include "enciphered_text.h"

namespace {

using Bytes = std::vector<unsigned char>;

const std::string kUuid = "3F92AF09-00AB-4CB6-80A2-C92DAD3493A2";
const std::string kStart =
    kUuid +
    ",v1\n"
    "model,serial,rev,type,sensor_id,sensor_serial,ref_sensor_id,ref_sensor_serial,"
    "m00,m01,m02,m10,m11,m12,m20,m21,m22,desc\n";

// The longest plaintext: with its padding block it enciphers to the largest
// source ReadSource reads.
constexpr size_t kTextSize = kMaxCorrectionDataSize - 16;

constexpr size_t Bound(size_t sourceSize) { return 4 * sourceSize + (1u << 20); }

// start, then unit repeated up to kTextSize bytes (the last one cut), then end.
Bytes Fill(const std::string& start, const std::string& unit, const std::string& end = "")
{
    Bytes text(start.begin(), start.end());
    text.reserve(kTextSize);
    while (text.size() + end.size() < kTextSize)
        text.push_back(static_cast<unsigned char>(unit[text.size() % unit.size()]));
    text.insert(text.end(), end.begin(), end.end());
    return text;
}

// The heap of a step above what was live before it: the most it held at
// once, and what it left behind.
struct Heap {
    size_t peak, kept;
};

template <class Step>
Heap HeapOf(Step&& step)
{
    const size_t before = qvtest::LiveAllocationBytes();
    qvtest::ResetPeakAllocation();
    step();
    return {qvtest::PeakAllocationBytes() - before, qvtest::LiveAllocationBytes() - before};
}

struct TextShape {
    const char* id;
    std::string start, unit, end;
    bool parses;
    // Whether the rows build correctors. The store keeps one of about 250
    // bytes for each, and a row can be as short as 21 bytes: those are the
    // data, and the bound holds for what the load needs beyond them.
    bool buildsCorrectors = false;

    friend void PrintTo(const TextShape& s, std::ostream* os) { *os << s.id; }
};

class PeakTest : public testing::TestWithParam<TextShape> {};

TEST_P(PeakTest, ParseStaysWithinTheBound)
{
    const TextShape& shape = GetParam();
    auto store = QVCorrectionData::MakeUnloaded();
    bool parsed = false;
    // The deciphered text counts: the load holds it as the parse begins.
    const Heap heap = HeapOf([&] {
        Bytes text = Fill(shape.start, shape.unit, shape.end);
        ASSERT_EQ(text.size(), kTextSize);
        parsed = store->ParseText(std::move(text));
    });
    EXPECT_EQ(parsed, shape.parses);
    EXPECT_LE(heap.peak - (shape.buildsCorrectors ? heap.kept : 0), Bound(kTextSize))
        << "peak " << heap.peak / 1024 << " KiB, kept " << heap.kept / 1024 << " KiB";
    RecordProperty("peak_kib", static_cast<int>(heap.peak / 1024));
    RecordProperty("kept_kib", static_cast<int>(heap.kept / 1024));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PeakTest,
    testing::Values(
        // The meta line is one field per byte, then fails its UUID check.
        TextShape{"all_commas", "", ",", "", false},
        TextShape{"all_line_feeds", "", "\n", "", false},
        // One line: the version text is the whole source, and the header is
        // missing.
        TextShape{"one_long_meta_line", kUuid + ",", "v", "", false},
        // One row of millions of empty fields.
        TextShape{"one_row_of_commas", kStart, ",", "\n", true},
        // Rows of 17 empty fields, each read in full, that build nothing.
        TextShape{"many_rows_of_no_type", kStart, ",,,,,,,,,,,,,,,,\n", "\n", true},
        // Rows of one field, each skipped.
        TextShape{"many_short_rows", kStart, "x\n", "\n", true},
        // The shortest rows that build a corrector each.
        TextShape{"many_minimal_correctors", kStart, ",,,2deg,,,,,,,,,,,,,\n", "\n", true, true}),
    CaseName());

// The whole load of a file source: the read, the decipher, the copies of the
// text and the parse.
TEST(PeakTest, LoadOfTheLargestFileStaysWithinTheBound)
{
    const TempFolder folder;
    const std::string path = folder.File("largest");
    {
        const Bytes source = EncipherCorrectionText(Fill("", ","));
        ASSERT_EQ(source.size(), kMaxCorrectionDataSize);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(source.data()),
                   static_cast<std::streamsize>(source.size()));
    }
    auto store = QVCorrectionData::MakeUnloaded();
    bool loaded = true;
    const Heap heap = HeapOf([&] { loaded = store->LoadFrom(path); });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(heap.kept, 0u);
    EXPECT_LE(heap.peak, Bound(kMaxCorrectionDataSize)) << heap.peak / 1024 << " KiB";
    RecordProperty("peak_kib", static_cast<int>(heap.peak / 1024));
}

}  // namespace
