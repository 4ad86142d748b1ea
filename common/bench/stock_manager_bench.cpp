// Building the code tables from a server initialisation answer of 20,000 instruments, and
// 1,000,000 lookups by code and by pinyin key.
#include <base/file.h>
#include <base/path.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/pinyin_table.h"
#include "common/stock_manager.h"

namespace {

// Must equal what the fixture builds: 2 bourses * 5 sub-types * 2,000 = 20,000. The constructor
// aborts on a mismatch.
constexpr int kInstruments = 20000;
constexpr int kLookups = 1000000;

// Forty characters with single readings and a few with two, for names of four characters.
const char* const kChars[] = {"中", "国", "银", "华", "上", "海", "深", "证", "东", "风",
                              "汽", "车", "白", "云", "机", "场", "浦", "发", "平", "安",
                              "金", "融", "电", "力", "能", "源", "科", "技", "医", "药",
                              "交", "通", "建", "设", "钢", "铁", "煤", "炭", "行", "长"};
// Runs parallel to kChars: the letter at an index is the pinyin initial of the character there, so
// 国 at index 1 has G. Both must be changed together.
const char kInitials[] = "ZGYHSHSZDFQCBYJCPFPAJRDLNYKJYYJTJSGTMTHC";

// Appends a field of fixed width, padded with zeros or cut to fit. Text that fills the field has
// no terminator, as with the six-digit codes in their 6 bytes.
void PutField(std::string& s, const std::string& text, size_t size) {
    std::string f(size, '\0');
    std::memcpy(f.data(), text.data(), std::min(size, text.size()));
    s += f;
}
// Appends the raw bytes of the value in host order. Callers name T explicitly because a plain
// literal would be written as a four-byte int and shift every later field.
template <typename T>
void Put(std::string& s, T v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Builds the synthetic answer once, along with what the lookups search for. Entry i of codes and
// of pinyin belongs to the i-th instrument in the answer, and the lookups by key depend on that
// order.
struct Fixture {
    std::string answer;
    std::vector<std::string> codes;
    std::vector<std::string> pinyin;

    Fixture() {
        char pattern[] = "/tmp/stock_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) abort();
        // The order matters: the program folder is set before paths are derived from it, and the
        // pinyin file is written before LoadPinyinTable reads it.
        base::SetProgramFolder(pattern);
        const std::string setting = base::ProgramFolder() + "Setting\\";
        base::MakeFolder(setting);
        std::string ini;
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            std::string list;
            for (size_t i = 0; i < sizeof kChars / sizeof kChars[0]; ++i) {
                // The last two characters have two readings, so 行 is listed under H and X, and 长
                // under C and Z. The Z section becomes Z=中,证,长.
                const bool second = (i == 38 && letter == 'X') || (i == 39 && letter == 'Z');
                if (kInitials[i] != letter && !second) continue;
                if (!list.empty()) list += ',';
                list += kChars[i];
            }
            if (!list.empty())
                ini += std::string("[") + letter + "]\r\n" + letter + "=" + list + "\r\n";
        }
        base::AtomicReplaceFile(setting + "pyjc.dat", ini);
        LoadPinyinTable();

        // Two bourses of five sub-types with 2,000 instruments each.
        std::mt19937 random(7);
        std::string blocks;
        int made = 0;
        for (uint16_t bourse : {0x1100, 0x1200}) {
            // Each bourse block is a 32-byte header, five sub-type records of 80 bytes, 4 bytes of
            // counts and 10,000 instrument records of 32 bytes. Any change of width or order here
            // must match what BuildCodeTables reads.
            std::string b;
            PutField(b, bourse == 0x1100 ? "上海" : "深圳", 20);
            Put<uint16_t>(b, bourse);
            Put<int16_t>(b, 5);
            Put<int32_t>(b, 20240305);
            Put<int32_t>(b, 0);
            for (int t = 0; t < 5; ++t) {
                std::string type;
                PutField(type, "分类" + std::to_string(t), 20);
                Put<uint16_t>(type, static_cast<uint16_t>(bourse + t + 1));
                Put<int16_t>(type, 2000);
                // Position of the sub-type's first instrument within the bourse, 0 to 8000, in
                // step with the i / 2000 that assigns types below.
                Put<int16_t>(type, static_cast<int16_t>(2000 * t));
                Put<int16_t>(type, 1000);
                Put<int16_t>(type, 240);
                Put<int16_t>(type, 0);
                for (int s = 0; s < 11; ++s) {
                    // Two of the eleven pairs are used, 570 to 690 and 780 to 900. Their lengths,
                    // 120 + 120, add up to the 240 put above; the other nine pairs hold -1.
                    Put<int16_t>(type, s == 0 ? 570 : (s == 1 ? 780 : -1));
                    Put<int16_t>(type, s == 0 ? 690 : (s == 1 ? 900 : -1));
                }
                Put<int16_t>(type, 0);
                Put<int16_t>(type, 0);
                b += type;
            }
            Put<int16_t>(b, 10000);
            Put<int16_t>(b, 0);
            for (int i = 0; i < 10000; ++i, ++made) {
                std::string name;
                std::string key;
                for (int c = 0; c < 4; ++c) {
                    const size_t k = random() % 38;  // single readings: findable by pinyin
                    name += kChars[k];
                    key += kInitials[k];
                }
                // The codes run from 600000 to 609999 and from 100000 to 109999, so none occurs in
                // both bourses.
                const std::string code = std::to_string(bourse == 0x1100 ? 600000 + i : 100000 + i);
                PutField(b, name, 16);
                // Instruments 0 to 1999 get sub-type 1 and 8000 to 9999 get 5, giving 0x1101 to
                // 0x1105 for the first bourse.
                Put<uint16_t>(b, static_cast<uint16_t>(bourse + i / 2000 + 1));
                PutField(b, code, 6);
                Put<int32_t>(b, 10000 + i);
                Put<int32_t>(b, 500000);
                codes.push_back(code);
                // Keys can repeat, since different characters share an initial; a lookup by pinyin
                // therefore counts as found whichever instrument it returns.
                pinyin.push_back(key);
            }
            blocks += b;
        }
        // The answer opens with 20 bytes that are zero except for the number of bourse blocks at
        // offset 16.
        answer.assign(20, '\0');
        const uint16_t markets = 2;
        std::memcpy(answer.data() + 16, &markets, 2);
        answer += blocks;
        if (made != kInstruments) abort();
    }
};

// Built on first use and then shared. The benchmarks call it before their timed loops, so building
// the answer is not measured.
Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

// Does not clear existing tables; a caller that wants to start from empty has to call
// FreeAllBourses first.
void BuildAll(const std::string& answer) {
    bool complete = false;
    for (const InitBlockView& block : SplitInitAnswer(answer.data(), answer.size(), &complete)) {
        BuildCodeTables(block.data, block.size, block.stockCount, nullptr, nullptr, true);
    }
}

void BM_BuildCodeTablesFromEmpty(benchmark::State& state) {
    Fixture& data = Data();
    for (auto _ : state) {
        // Timing is paused so that freeing the previous iteration's tables is not counted as
        // building.
        state.PauseTiming();
        FreeAllBourses();
        state.ResumeTiming();
        BuildAll(data.answer);
    }
    state.SetItemsProcessed(state.iterations() * kInstruments);
}
BENCHMARK(BM_BuildCodeTablesFromEmpty)->Unit(benchmark::kMillisecond);

// A second answer for the same instruments reuses their records.
void BM_RebuildCodeTables(benchmark::State& state) {
    Fixture& data = Data();
    FreeAllBourses();
    BuildAll(data.answer);
    for (auto _ : state) BuildAll(data.answer);
    state.SetItemsProcessed(state.iterations() * kInstruments);
}
BENCHMARK(BM_RebuildCodeTables)->Unit(benchmark::kMillisecond);

// The whole answer as the page frame hands it over, with the initialisation files written.
void BM_ProcessInitAnswerWithFiles(benchmark::State& state) {
    Fixture& data = Data();
    // Nothing is freed between iterations, unlike in the benchmark that builds from empty.
    for (auto _ : state) {
        ProcessCodeTablePacket(data.answer.data(), data.answer.size(), nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kInstruments);
}
BENCHMARK(BM_ProcessInitAnswerWithFiles)->Unit(benchmark::kMillisecond);

// Draws the million indices before the timed loop, so the random generator costs nothing there,
// and from a fixed seed, so each run looks up the same sequence.
template <typename Lookup>
void RunLookups(benchmark::State& state, const std::vector<std::string>& texts, Lookup lookup) {
    FreeAllBourses();
    CreateSpecialBourses();
    BuildAll(Data().answer);
    std::mt19937 random(11);
    std::vector<uint32_t> order(kLookups);
    for (uint32_t& i : order) i = random() % texts.size();
    int64_t found = 0;
    for (auto _ : state) {
        for (uint32_t i : order) found += lookup(texts[i].c_str()) != nullptr;
    }
    // Every text comes from the answer, so each lookup must hit; a single miss turns the result
    // into an error. Summing the hits also keeps the lookups from being optimised away.
    if (found != state.iterations() * kLookups) state.SkipWithError("a lookup missed");
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_MillionLookupsByCode(benchmark::State& state) {
    RunLookups(state, Data().codes,
               [](const char* code) { return FindStockByCode(code, 0, kFindByCode, false); });
}
BENCHMARK(BM_MillionLookupsByCode)->Unit(benchmark::kMillisecond);

void BM_MillionLookupsByKey(benchmark::State& state) {
    std::vector<CodeInfo> keys;
    for (int i = 0; i < kInstruments; ++i) {
        // Recomputes the type the fixture gave instrument i: for 12345 it is 0x1200 + 2345 / 2000
        // + 1 = 0x1202.
        keys.emplace_back(
            static_cast<uint16_t>((i < 10000 ? 0x1100 : 0x1200) + (i % 10000) / 2000 + 1),
            Data().codes[static_cast<size_t>(i)].c_str());
    }
    FreeAllBourses();
    CreateSpecialBourses();
    BuildAll(Data().answer);
    std::mt19937 random(13);
    std::vector<uint32_t> order(kLookups);
    for (uint32_t& i : order) i = random() % keys.size();
    for (auto _ : state) {
        // The result is not used, so DoNotOptimize keeps the call alive. Misses are not counted
        // here, unlike in RunLookups.
        for (uint32_t i : order) benchmark::DoNotOptimize(FindStock(&keys[i], false));
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_MillionLookupsByKey)->Unit(benchmark::kMillisecond);

void BM_MillionLookupsByPinyin(benchmark::State& state) {
    // Evaluating Data() for the argument loads the pinyin table before RunLookups rebuilds the
    // code tables.
    RunLookups(state, Data().pinyin,
               [](const char* key) { return LookupStock(key, 0, kFindByPinyin, false); });
}
BENCHMARK(BM_MillionLookupsByPinyin)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
