// Formula files: the archive and its container, damaged files, the atomic write, and the
// foreign format's reader on well-formed and hostile buffers.
#include "formula_manager/formula_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "formula/expression.h"
#include "formula/value.h"
#include "formula_manager/foreign_formula_file.h"
#include "manager_test_support.h"

namespace {

using manager_test::MakeFormula;
using manager_test::MakeSet;

// Each test starts from freshly reset shared tables and a program folder of its own, whose setting
// path takes the files it writes. The tests build sets in memory, send them through the writer and
// reader, and compare nodes, bytes or result codes.
class FormulaFileTest : public ::testing::Test {
  protected:
    void SetUp() override { manager_test::ResetSharedTables(); }

    // Twelve formulas F0 to F11, where F0 averages over 2 and F11 over 13. The forty equal letters
    // in the notes of each one give the compressor enough repetition for the compressed container
    // to be chosen; the round-trip test asserts the tag and would fail on a set that packs badly.
    FormulaSet SampleSet() {
        std::vector<std::unique_ptr<CExpValue>> formulas;
        for (int i = 0; i < 12; ++i) {
            auto value = MakeFormula(1, "F" + std::to_string(i),
                                     "A:MA(CLOSE," + std::to_string(i + 2) + ");");
            value->GetFormula()->SetNotes("用法注释：均线 " + std::string(40, 'x'));
            formulas.push_back(std::move(value));
        }
        return MakeSet("技术指标", 1, std::move(formulas));
    }

    manager_test::ProgramFolder folder_;
};

TEST_F(FormulaFileTest, SetRoundTripsThroughTheCompressedContainer) {
    const FormulaSet set = SampleSet();
    const std::string path = folder_.setting + "技术指标.exp";
    ASSERT_EQ(WriteFormulaFile(path, set), FormulaFileResult::kOk);
    const std::string bytes = manager_test::ReadBytes(path);
    ASSERT_TRUE(HasCompressedTag(bytes));
    EXPECT_LT(bytes.size(), EncodeFormulaSet(set).size());

    FormulaSet back;
    ASSERT_EQ(ReadFormulaFile(path, &back, false), FormulaFileResult::kOk);
    EXPECT_EQ(back.name, "技术指标");
    ASSERT_EQ(back.nodes.size(), set.nodes.size());
    for (size_t i = 0; i < set.nodes.size(); ++i) {
        EXPECT_EQ(back.nodes[i].text, set.nodes[i].text);
        EXPECT_EQ(back.nodes[i].nodeKind, set.nodes[i].nodeKind);
        EXPECT_EQ(back.nodes[i].value != nullptr, set.nodes[i].value != nullptr);
    }
    // The nodes keep the order in which the formulas were given, so the last node is F11, made
    // with i = 11, and its source carries 11 + 2 = 13.
    CExpression* f = back.nodes.back().value->GetFormula();
    EXPECT_EQ(f->GetName(), "F11");
    EXPECT_EQ(f->GetSourceText(), "A:MA(CLOSE,13);");
    EXPECT_EQ(f->GetKind(), 1);
    // The head's record count is the number of records written.
    const std::string archive = EncodeFormulaSet(set);
    int32_t count;
    std::memcpy(&count, archive.data(), 4);
    EXPECT_EQ(count, static_cast<int32_t>(set.nodes.size()));
}

TEST_F(FormulaFileTest, IncompressibleSetIsWrittenPlainAndReadBack) {
    FormulaSet set = MakeSet("五彩Ｋ线", 8, {});
    // Text that zlib cannot make smaller.
    uint32_t seed = 12345;
    std::string noise;
    for (int i = 0; i < 200; ++i) {
        // The unsigned arithmetic wraps at 32 bits, so the sequence is the same on each run. The
        // top byte is taken because the low bits of such a generator repeat after a few steps, and
        // a repeating pattern would compress.
        seed = seed * 1103515245 + 12345;
        noise += static_cast<char>(seed >> 24);
    }
    set.nodes[1].text = noise;
    const std::string path = folder_.setting + "small.exp";
    ASSERT_EQ(WriteFormulaFile(path, set), FormulaFileResult::kOk);
    const std::string bytes = manager_test::ReadBytes(path);
    EXPECT_FALSE(HasCompressedTag(bytes));
    // Without the container the file is the encoded archive byte for byte, which is why a reader
    // has to look for the tag before it decides how to read.
    EXPECT_EQ(bytes, EncodeFormulaSet(set));
    FormulaSet back;
    ASSERT_EQ(ReadFormulaFile(path, &back, false), FormulaFileResult::kOk);
    ASSERT_EQ(back.nodes.size(), 2u);
    EXPECT_EQ(back.nodes[1].text, noise);
}

TEST_F(FormulaFileTest, TemporaryFormulasDoNotSurviveASave) {
    const std::string path = folder_.setting + "t.exp";
    ASSERT_EQ(WriteFormulaFile(path, SampleSet()), FormulaFileResult::kOk);
    // The third argument of ReadFormulaFile marks what is read as temporary. Writing such a set
    // keeps its nodes but drops their values, so the last read finds nodes whose value is null.
    FormulaSet temporary;
    ASSERT_EQ(ReadFormulaFile(path, &temporary, true), FormulaFileResult::kOk);
    ASSERT_EQ(WriteFormulaFile(path, temporary), FormulaFileResult::kOk);
    FormulaSet back;
    ASSERT_EQ(ReadFormulaFile(path, &back, false), FormulaFileResult::kOk);
    for (const FormulaTreeNode& node : back.nodes) EXPECT_EQ(node.value, nullptr) << node.text;
}

TEST_F(FormulaFileTest, DamagedFilesAreRefused) {
    const std::string archive = EncodeFormulaSet(SampleSet());
    const std::string packed = CompressFormulaArchive(archive);
    ASSERT_FALSE(packed.empty());
    // Copies the packed file and overwrites the two sizes in its head, the compressed one at
    // offset 260 and the inflated one at 264. With the true sizes c and u it would give the packed
    // file again, so each case below changes one size and leaves the other right.
    auto withSizes = [&](int32_t c, int32_t u) {
        std::string bytes = packed;
        std::memcpy(bytes.data() + 260, &c, 4);
        std::memcpy(bytes.data() + 264, &u, 4);
        return bytes;
    };
    const int32_t c = static_cast<int32_t>(packed.size() - formula_file::kHeadSize);
    const int32_t u = static_cast<int32_t>(archive.size());
    std::string badVersion = archive;
    // The version follows the four-byte record count, so offset 4 is its first byte; one flipped
    // bit makes it a version the reader does not know.
    badVersion[4] ^= 1;
    std::string hugeCount = archive;
    const int32_t many = 0x7FFFFFFF;
    std::memcpy(hugeCount.data(), &many, 4);
    std::string badValueByte = EncodeFormulaSet(MakeSet("X", 1, {}));
    // The first record's value byte follows the head (count, version, text "X").
    badValueByte[4 + 4 + 2] = 7;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"compressed size beyond the file", withSizes(c + 1, u)},
        {"no compressed size", withSizes(0, u)},
        {"no inflated size", withSizes(c, 0)},
        {"inflated size too large", withSizes(c, 65 << 20)},
        {"inflated size differs", withSizes(c, u + 1)},
        {"tag without data", packed.substr(0, formula_file::kHeadSize)},
        {"truncated archive", archive.substr(0, archive.size() - 3)},
        {"other version", badVersion},
        {"record count beyond the file", hugeCount},
        {"unknown value byte", badValueByte},
    };
    for (const auto& test : cases) {
        const std::string path = folder_.setting + "bad.exp";
        manager_test::WriteBytes(path, test.bytes);
        FormulaSet set;
        EXPECT_EQ(ReadFormulaFile(path, &set, false), FormulaFileResult::kDamaged) << test.what;
    }
    // Every cut of a good archive reads as damaged; the records before the cut stay.
    for (size_t n = 0; n < archive.size(); n += 5) {
        FormulaSet set;
        // The loop stops short of the full length, so the whole archive, which would read as good,
        // is never among the cuts. The first cut is empty and must be refused as well.
        EXPECT_EQ(DecodeFormulaSet(std::string_view(archive).substr(0, n), &set, false),
                  FormulaFileResult::kDamaged)
            << n;
    }
    FormulaSet none;
    EXPECT_EQ(ReadFormulaFile(folder_.setting + "missing.exp", &none, false),
              FormulaFileResult::kCannotOpen);
}

TEST_F(FormulaFileTest, ReadOnlyFileIsReadAndFailedWriteKeepsTheOldFile) {
    const std::string path = folder_.setting + "ro.exp";
    ASSERT_EQ(WriteFormulaFile(path, SampleSet()), FormulaFileResult::kOk);
    const std::string native = folder_.native + "/Setting/ro.exp";
    // The file loses its write permission, so a reader that opened it for writing as well would
    // fail here for an ordinary user.
    ASSERT_EQ(::chmod(native.c_str(), 0444), 0);
    FormulaSet set;
    EXPECT_EQ(ReadFormulaFile(path, &set, false), FormulaFileResult::kOk);

    EXPECT_EQ(WriteFormulaFile(folder_.win + "NoFolder\\x.exp", SampleSet()),
              FormulaFileResult::kCannotWrite);
    // A write leaves nothing but the target behind (and the failure its run-log line).
    ASSERT_EQ(WriteFormulaFile(folder_.setting + "b.exp", SampleSet()), FormulaFileResult::kOk);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.native + "/Setting")) {
        if (entry.path().extension() == ".exp") ++files;
    }
    // The two are ro.exp and b.exp. The failed write was aimed at a folder that does not exist and
    // adds nothing here.
    EXPECT_EQ(files, 2);
}

// A foreign file of one record: head, one parameter, a value block, three texts, the trailing
// block (wizard text empty) and the empty extra-block marker.
std::string ForeignFile() {
    // The record head has 30 bytes: the type at offset 4, the name at 8 and the parameter count at
    // 26. With the 32 bytes of the one parameter, the value block starts at 62 within the record,
    // and the tests below rely on that offset.
    std::string record(30, '\0');
    const int32_t type = 3, params = 1;
    std::memcpy(&record[4], &type, 4);
    std::memcpy(&record[8], "TEST", 4);
    std::memcpy(&record[26], &params, 4);
    std::string param(32, '\0');
    const float range[3] = {1.0f, 100.0f, 5.0f};
    std::memcpy(&param[0], range, sizeof range);
    std::memcpy(&param[16], "N", 1);
    record += param;
    std::string block(32, '\0');
    const int32_t one = 1;
    const float value = 1.0f;
    std::memcpy(&block[0], &one, 4);
    std::memcpy(&block[4], &value, 4);
    record += block;
    for (const std::string text : {"描述", "X:MA(CLOSE,N);", ""}) {
        const auto length = static_cast<int32_t>(text.size());
        record.append(reinterpret_cast<const char*>(&length), 4);
        record += text;
    }
    std::string trailing(13, '\0');
    const int32_t nine = 9;
    std::memcpy(&trailing[0], &nine, 4);
    record += trailing;
    const int32_t marker[3] = {0, 8, 784};
    record.append(reinterpret_cast<const char*>(marker), sizeof marker);
    record += std::string(64, '\0');

    std::string file(24, '\0');
    const int32_t count = 1;
    std::memcpy(&file[8], &count, 4);
    file += record;
    // The head stores the offset of the last byte, not the size, so it can be filled in only after
    // the record has been appended.
    const auto bound = static_cast<int32_t>(file.size() - 1);
    std::memcpy(&file[20], &bound, 4);
    return file;
}

TEST(ForeignFormulaFile, RecordIsLocatedAndConverted) {
    manager_test::ResetSharedTables();
    const std::string file = ForeignFile();
    // The block lies behind the file head of 24 bytes, the record head of 30 and one parameter of
    // 32: 24 + 62 = 86. It is checked alone first, so a wrong layout in ForeignFile shows here and
    // not as a missing record further down.
    ASSERT_EQ(ValidateVavNumberBlock(reinterpret_cast<const uint8_t*>(file.data()) + 24 + 62), 0);
    const std::vector<VavExpress> records = ReadForeignFormulas(file);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].params.size(), 1u);
    EXPECT_NE(records[0].block4, nullptr);
    EXPECT_EQ(records[0].block5, nullptr);  // the empty marker
    CExpression formula;
    formula.ImportForeign(&records[0]);
    EXPECT_EQ(formula.GetSourceText(), "X:MA(CLOSE,N);");
    EXPECT_EQ(formula.GetDescription(), "描述");
    // The foreign type 3 written into the record comes out as kind 1 after the import.
    EXPECT_EQ(formula.GetKind(), 1);
    EXPECT_EQ(formula.GetParamCount(), 1);
}

TEST(ForeignFormulaFile, HostileBuffersStayInBounds) {
    const std::string good = ForeignFile();
    std::vector<std::string> buffers;
    for (size_t n = 0; n < good.size(); ++n) buffers.push_back(good.substr(0, n));
    // The offsets are those of fields that steer the reader: the record count, the bound, the
    // parameter count, and the lengths of the first and the second text. The last one skips the
    // first length and the six bytes of its text.
    for (const int at : {8, 20, 24 + 26, 24 + 62 + 32, 24 + 62 + 32 + 4 + 6}) {
        // The values are the largest and the smallest integer, minus one, and one just below the
        // top. The last is positive but overflows 32 bits when a small offset is added: 0x7FFFFFF0
        // + 16 no longer fits.
        for (const int32_t v : {0x7FFFFFFF, -1, static_cast<int32_t>(0x80000000), 0x7FFFFFF0}) {
            std::string bad = good;
            std::memcpy(&bad[at], &v, 4);
            buffers.push_back(bad);
        }
    }
    for (const std::string& bytes : buffers) {
        // An exact-size heap copy, so that a read past it is a read past the allocation.
        const std::unique_ptr<char[]> copy(new char[bytes.size() + 1]);
        std::memcpy(copy.get(), bytes.data(), bytes.size());
        const std::string_view view(copy.get(), bytes.size());
        const auto* begin = reinterpret_cast<const uint8_t*>(view.data());
        // A damaged buffer may give no record at all, and then this loop checks nothing; reading
        // it without leaving the buffer is the other half of the test. Where a record does come
        // back, its pointers must lead into this very view, because the records refer to the
        // buffer and do not own their texts.
        for (const VavExpress& r : ReadForeignFormulas(view)) {
            for (const uint8_t* p : {r.head, r.text1, r.text2, r.text3}) {
                ASSERT_TRUE(p >= begin && p < begin + view.size());
            }
        }
    }
}

}  // namespace
