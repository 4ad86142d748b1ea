/*
 * Checks the byte format that Archive writes and reads, and the registry that creates objects by
 * class name. The in-memory tests share two helpers: Stored runs a writing function and hands back
 * the bytes, and CauseOf turns an ArchiveException into its cause code so that a table row can
 * compare it. Shape, Circle, Tool and Viewish stand for the class kinds the registry tells apart:
 * creatable with a schema, abstract, and creatable but not serialisable. The file-backed tests run
 * in a fixture with its own temporary directory, and use a tiny buffer where values have to cross
 * its edge.
 */
#include "base/archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "base/file.h"
#include "testing/gbk_print.h"

namespace base {
namespace {

namespace fs = std::filesystem;

// A small family of serialisable classes.
class Shape : public Object {
    BASE_RUNTIME_CLASS(Shape, Object, 0)
    void Serialize(Archive& ar) override {
        // One method serves both directions. The stream carries no field tags, so the read order
        // must match the write order exactly.
        if (ar.IsStoring()) {
            ar << id << name;
        } else {
            ar >> id >> name;
            // Lets a test see that the pointer given to SetDocument reaches an object while it is
            // being loaded.
            document = ar.GetDocument();
        }
    }
    int32_t id = 0;
    std::string name;
    void* document = nullptr;
};

// The derived class with schema 1, where Shape has 0, so that a stream can name a known class with
// the wrong schema.
class Circle : public Shape {
    BASE_RUNTIME_CLASS(Circle, Shape, 1)
    void Serialize(Archive& ar) override {
        // The base part goes first in both directions, so a Circle body is id, name, then radius.
        Shape::Serialize(ar);
        if (ar.IsStoring()) {
            ar << radius;
        } else {
            ar >> radius;
        }
    }
    double radius = 0;

  protected:
    Circle() = default;  // made by name or by Make only
  public:
    // std::make_unique cannot reach the protected constructor, so a member calls new itself.
    static std::unique_ptr<Circle> Make() { return std::unique_ptr<Circle>(new Circle); }
};

// Registered but abstract: lookup by name finds it, while creation gives null.
class Tool : public Object {
    BASE_RUNTIME_CLASS_ABSTRACT(Tool, Object)
};

class Viewish : public Object {
    BASE_RUNTIME_CLASS(Viewish, Object, kNoSchema)  // created by name, not serialised
};

// Appends byte by byte, so zeros inside the data are kept; a plain string literal would end at the
// first one.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

std::string Stored(const std::function<void(Archive&)>& write) {
    std::string out;
    Archive ar(&out);
    write(ar);
    // Closing before the return makes sure that buffered output has reached the string.
    ar.Close();
    return out;
}

// Gives kArchiveNone when nothing is thrown. Exceptions of other types pass through and fail the
// test.
int CauseOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ArchiveException& e) {
        return e.cause();
    }
    return kArchiveNone;
}

// The expected bytes in order: 0xAB alone, 0x1234 as 34 12, -2 as FE FF FF FF, 1.0f as 00 00 80
// 3F, true as a single 01, then the 64-bit value from its lowest byte up.
TEST(ArchiveTest, PrimitivesAreLittleEndian) {
    std::string out = Stored([](Archive& ar) {
        ar << uint8_t{0xAB} << uint16_t{0x1234} << int32_t{-2} << 1.0f << true
           << int64_t{0x0102030405060708};
    });
    EXPECT_EQ(out, Bytes({0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80,
                          0x3F, 0x01, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}));
}

TEST(ArchiveTest, PrimitivesRoundTrip) {
    std::string out = Stored([](Archive& ar) {
        ar << int8_t{-128} << uint8_t{255} << int16_t{-32768} << uint16_t{65535}
           << std::numeric_limits<int32_t>::min() << std::numeric_limits<uint32_t>::max()
           << std::numeric_limits<int64_t>::min() << std::numeric_limits<uint64_t>::max() << -0.0f
           << 2147483647.0 << std::numeric_limits<double>::quiet_NaN() << false << 'x';
    });
    Archive ar(out);
    ASSERT_TRUE(ar.IsLoading());
    int8_t i8;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float f;
    double d, nan;
    // Starts as true so that reading the stored false is seen to change it.
    bool b = true;
    char c;
    ar >> i8 >> u8 >> i16 >> u16 >> i32 >> u32 >> i64 >> u64 >> f >> d >> nan >> b >> c;
    EXPECT_EQ(i8, -128);
    EXPECT_EQ(u8, 255);
    EXPECT_EQ(i16, -32768);
    EXPECT_EQ(u16, 65535);
    EXPECT_EQ(i32, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(u32, std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(i64, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(u64, std::numeric_limits<uint64_t>::max());
    // -0.0f compares equal to 0.0f, so only the sign bit shows that it survived.
    EXPECT_TRUE(f == 0.0f && std::signbit(f));
    EXPECT_EQ(d, 2147483647.0);
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_FALSE(b);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(ar.BytesLeft(), 0u);
    // The stream is used up exactly, so one more byte must throw instead of leaving u8 unchanged.
    EXPECT_EQ(CauseOf([&] { ar >> u8; }), kArchiveEndOfFile);
}

// Lengths up to 254 take one byte. 0xFF announces a 16-bit length, and 0xFFFF in that place
// announces a 32-bit one. So 65533 is FF FD FF, while 65536 is FF FF FF followed by 00 00 01 00.
TEST(ArchiveTest, StringLengthForms) {
    const struct {
        size_t length;
        std::string prefix;
    } rows[] = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        // 0xFF 0xFFFE would be the Unicode marker, so 65534 takes the 32-bit form.
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {65535, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {65536, Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.length);
        std::string text(r.length, 'g');
        // The size check below holds only if this literal is two bytes long, as it is in GBK;
        // UTF-8 would need three.
        if (r.length >= 2) text.replace(0, 2, "金");  // GBK bytes travel unchanged
        // The extra byte behind the text shows that reading stops exactly at the end of the
        // string.
        std::string out = Stored([&](Archive& ar) { ar << text << uint8_t{0x5A}; });
        ASSERT_EQ(out.size(), r.prefix.size() + r.length + 1);
        EXPECT_EQ(out.substr(0, r.prefix.size()), r.prefix);
        Archive ar(out);
        std::string back;
        uint8_t tail = 0;
        ar >> back >> tail;
        EXPECT_TRUE(back == text);
        EXPECT_EQ(tail, 0x5A);
    }
    // Longer than the cap: refused when writing, so that no unreadable file is made.
    std::string out;
    Archive ar(&out);
    EXPECT_EQ(CauseOf([&] { ar << std::string(Archive::kMaxString + 1, 'x'); }), kArchiveGeneric);
    // The explicit length keeps the zero byte; without it the string would be just "a".
    std::string withNul("a\0b", 3);
    const std::string stored = Stored([&](Archive& a) { a << withNul; });
    Archive ar2(stored);
    EXPECT_EQ(ar2.ReadString(), withNul);
}

// FF FE FF marks UTF-16 text, and the length after it counts 16-bit units, not bytes: 02 covers
// the four bytes of the first row. In the last row three units hold 0x0041 and the surrogate pair
// D83D DE00, so the pair yields a single '?'.
TEST(ArchiveTest, ReadsUnicodeStringsAsGbk) {
    const std::string zhongwen = Bytes({0x2D, 0x4E, 0x87, 0x65});  // "中文" in UTF-16LE
    const struct {
        std::string stream;
        std::string expected;
    } rows[] = {
        {Bytes({0xFF, 0xFE, 0xFF, 0x02}) + zhongwen, "中文"},
        {Bytes({0xFF, 0xFE, 0xFF, 0x00}), ""},
        // The length after the marker in its 16-bit and 32-bit forms.
        {Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x02, 0x00}) + zhongwen, "中文"},
        {Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00}) + zhongwen, "中文"},
        // A character without a GBK form becomes '?'.
        {Bytes({0xFF, 0xFE, 0xFF, 0x03, 0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}), "A?"},
    };
    for (const auto& r : rows) {
        const std::string stream = r.stream + "\x01";
        Archive ar(stream);
        EXPECT_GBK_EQ(ar.ReadString(), r.expected);
        uint8_t tail = 0;
        ar >> tail;
        EXPECT_EQ(tail, 1);
    }
}

TEST(ArchiveTest, DamagedStreamsThrowEndOfFile) {
    // The length bytes 70 11 01 00 are 0x00011170, which is 70000. The whole body is present, so
    // the cap, not missing data, must cause the error.
    std::string big = Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}) + std::string(70000, 'x');
    // Each row claims more than the stream can supply. Three items of 4 bytes need 12 where 8
    // follow, and the short Circle has a valid name and schema but just one byte of its four-byte
    // id.
    const struct {
        const char* what;
        std::string stream;
        std::function<void(Archive&)> read;
    } rows[] = {
        {"empty byte", "",
         [](Archive& ar) {
             uint8_t v;
             ar >> v;
         }},
        {"short u32", Bytes({1, 2, 3}),
         [](Archive& ar) {
             uint32_t v;
             ar >> v;
         }},
        {"short double", std::string(7, '\0'),
         [](Archive& ar) {
             double v;
             ar >> v;
         }},
        {"string body short",
         "\x05"
         "abc",
         [](Archive& ar) { ar.ReadString(); }},
        {"string prefix short", Bytes({0xFF, 0x10}), [](Archive& ar) { ar.ReadString(); }},
        {"4 GiB string", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         [](Archive& ar) { ar.ReadString(); }},
        {"16-bit length beyond end", Bytes({0xFF, 0x00, 0x10}) + std::string(100, 'x'),
         [](Archive& ar) { ar.ReadString(); }},
        {"over the string cap", big, [](Archive& ar) { ar.ReadString(); }},
        {"unicode body short", Bytes({0xFF, 0xFE, 0xFF, 0x03, 0x41, 0x00, 0x42, 0x00}),
         [](Archive& ar) { ar.ReadString(); }},
        {"unicode over the cap", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
         [](Archive& ar) { ar.ReadString(); }},
        {"huge count", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         [](Archive& ar) { ar.ReadCount(); }},
        {"count of 4-byte items", Bytes({0x03, 0x00}) + std::string(8, '\0'),
         [](Archive& ar) { ar.ReadCount(4); }},
        {"own 32-bit count", Bytes({0xFF, 0xFF, 0xFF, 0x7F}),
         [](Archive& ar) {
             int32_t n;
             ar >> n;
             ar.CheckCount(static_cast<uint32_t>(n), 1);
         }},
        {"object name short", Bytes({0x06}) + "Cir", [](Archive& ar) { ReadObject(ar); }},
        {"object body short", Bytes({0x06}) + "Circle" + Bytes({0x01, 0x00, 0x07}),
         [](Archive& ar) { ReadObject(ar); }},
    };
    for (const auto& r : rows) {
        Archive ar(r.stream);
        EXPECT_EQ(CauseOf([&] { r.read(ar); }), kArchiveEndOfFile) << r.what;
    }
    // A count that fits is returned.
    const std::string fits = Bytes({0x02, 0x00}) + std::string(8, '\0');
    Archive ok(fits);
    // Two items of 4 bytes need exactly the 8 bytes left, the largest count that passes.
    EXPECT_EQ(ok.ReadCount(4), 2u);
}

// Counts below 0xFFFF take two bytes. 0xFFFF is the sign that a 32-bit count follows, so the value
// 0xFFFF itself needs the six-byte form.
TEST(ArchiveTest, CountForms) {
    for (uint32_t n : {0u, 1u, 0xFFFEu, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
        std::string out = Stored([n](Archive& ar) { ar.WriteCount(n); });
        EXPECT_EQ(out.size(), n < 0xFFFF ? 2u : 6u) << n;
        Archive ar(out);
        // An item size of 0 lets even 0xFFFFFFFF through with no data behind it; a real size would
        // be checked against the bytes left.
        EXPECT_EQ(ar.ReadCount(0), n);
    }
    EXPECT_EQ(Stored([](Archive& ar) { ar.WriteCount(0xFFFF); }),
              Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
}

// Read reports a short result by its return value, 3, then 2, then 0, where the >> operators throw
// at the end of the data.
TEST(ArchiveTest, RawReadMayReturnLessAndModesAreEnforced) {
    Archive in(std::string_view("abcde"));
    char buf[10];
    EXPECT_EQ(in.Read(buf, 3), 3u);
    EXPECT_EQ(in.Read(buf, 10), 2u);
    EXPECT_EQ(std::string(buf, 2), "de");
    EXPECT_EQ(in.Read(buf, 10), 0u);
    EXPECT_EQ(CauseOf([&] { in << int32_t{1}; }), kArchiveReadOnly);

    std::string out;
    Archive store(&out);
    EXPECT_TRUE(store.IsStoring());
    EXPECT_EQ(CauseOf([&] {
                  int32_t v;
                  store >> v;
              }),
              kArchiveWriteOnly);
    store.Close();
    EXPECT_EQ(CauseOf([&] { store << int32_t{1}; }), kArchiveGeneric);
}

TEST(ArchiveTest, SeekBackPatchesACountInMemory) {
    std::string out = "HEAD";  // the archive appends behind what is there
    Archive ar(&out);
    // Positions count from the start of the string, so the four bytes of HEAD are included.
    int64_t countAt = ar.GetPosition();
    EXPECT_EQ(countAt, 4);
    ar << int32_t{0};
    for (int i = 0; i < 3; ++i) ar << int32_t{i};
    ar.Flush();
    ar.Seek(countAt);
    ar << int32_t{3};
    // Closing after the seek back must not cut off the tail: the zero count becomes 3 and the
    // values 0, 1, 2 stay behind it.
    ar.Close();
    EXPECT_EQ(out, "HEAD" + Bytes({3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));
}

// Gives each test a fresh directory, so files left by another run cannot affect it.
class ArchiveFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "archive_test.XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so it needs the string's own
        // writable buffer.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        path_ = dir_ + "/page.dat";
    }
    void TearDown() override { fs::remove_all(dir_); }
    // An empty file gives an empty string, which the unwinding test relies on.
    std::string Contents() {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_, path_;
};

TEST_F(ArchiveFileTest, RoundTripThroughSmallBuffersAndPatchedCount) {
    File file;
    ASSERT_TRUE(file.Open(path_, File::modeCreate | File::modeReadWrite | File::typeBinary));
    {
        // With 16 bytes of buffer, the count fills offsets 0 to 3, the first pair 4 to 12, and the
        // second double 15 to 22, across the edge.
        Archive ar(file, Archive::store, 16);  // values straddle the buffer edge
        ar << int32_t{0};                      // placeholder for the count
        for (int i = 0; i < 50; ++i) ar << std::string(i, 'a' + i % 26) << static_cast<double>(i);
        ar.Write(std::string(100, 'z').data(), 100);  // a block larger than the buffer
        // Buffered bytes have to reach the file before its length can equal the archive's
        // position.
        ar.Flush();
        EXPECT_EQ(ar.GetPosition(), file.GetLength());
        ar.Seek(0);
        ar << int32_t{50};
        ar.Close();
    }
    file.Close();

    File in;
    ASSERT_TRUE(in.Open(path_, File::modeRead | File::typeBinary));
    Archive ar(in, Archive::load, 16);
    EXPECT_EQ(ar.GetFile(), &in);
    int32_t count = 0;
    ar >> count;
    ASSERT_EQ(count, 50);
    for (int i = 0; i < count; ++i) {
        std::string s;
        double d = -1;
        ar >> s >> d;
        ASSERT_EQ(s, std::string(i, 'a' + i % 26));
        ASSERT_EQ(d, i);
    }
    // What remains is the raw block, which has no length prefix of its own.
    EXPECT_EQ(ar.BytesLeft(), 100u);
    char buf[200];
    EXPECT_EQ(ar.Read(buf, sizeof buf), 100u);
    EXPECT_EQ(ar.Read(buf, sizeof buf), 0u);
    // Flush of a loading archive leaves the file at the archive's position.
    ar.Seek(4);
    std::string first;
    ar >> first;
    ar.Flush();
    // Offset 4 holds the empty string of i = 0, a single zero length byte, so the position is 5
    // however far the buffer has read ahead.
    EXPECT_EQ(in.GetPosition(), 5);
}

TEST_F(ArchiveFileTest, TruncatedFileThrowsEndOfFileWithTheFileName) {
    // The prefix announces 0x0100, or 256 bytes, but 200 follow.
    std::ofstream(path_, std::ios::binary) << Bytes({0xFF, 0x00, 0x01}) << std::string(200, 'x');
    File in;
    ASSERT_TRUE(in.Open(path_, File::modeRead | File::typeBinary));
    Archive ar(in, Archive::load);
    try {
        ar.ReadString();
        FAIL() << "no exception";
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.cause(), kArchiveEndOfFile);
        EXPECT_THAT(e.fileName(), ::testing::HasSubstr("page.dat"));
    }
}

TEST_F(ArchiveFileTest, DestructorFlushesButNotWhileUnwinding) {
    {
        File file;
        ASSERT_TRUE(file.Open(path_, File::modeCreate | File::modeWrite | File::typeBinary));
        // Declared after the file, so it is destroyed first and can still write to the open file.
        Archive ar(file, Archive::store);
        ar << uint32_t{0x11223344};
    }
    EXPECT_EQ(Contents(), Bytes({0x44, 0x33, 0x22, 0x11}));
    try {
        File file;
        ASSERT_TRUE(file.Open(path_, File::modeCreate | File::modeWrite | File::typeBinary));
        Archive ar(file, Archive::store);
        ar << uint32_t{1};
        // The value is still in the buffer here. A destructor that flushed during unwinding would
        // leave 01 00 00 00 instead of an empty file.
        throw std::runtime_error("serialise failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Contents(), "");
}

TEST(RuntimeClassTest, CreateByNameAndKinds) {
    const RuntimeClass* circle = FindRuntimeClass("Circle");
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle, Circle::StaticClass());
    EXPECT_STREQ(circle->className, "Circle");
    EXPECT_EQ(circle->schema, 1u);
    EXPECT_EQ(circle->baseClass, Shape::StaticClass());
    EXPECT_EQ(Shape::StaticClass()->baseClass, Object::StaticClass());
    // The root reports CObject, unlike the C++ type name Object.
    EXPECT_STREQ(Object::StaticClass()->className, "CObject");

    std::unique_ptr<Object> obj = CreateObject("Circle");  // protected constructor
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->GetRuntimeClass(), Circle::StaticClass());
    EXPECT_TRUE(obj->IsKindOf(Shape::StaticClass()));
    EXPECT_TRUE(obj->IsKindOf(Object::StaticClass()));
    EXPECT_FALSE(obj->IsKindOf(Tool::StaticClass()));
    // The relation runs one way: a Circle is a Shape, but a Shape is not a Circle.
    EXPECT_FALSE(CreateObject("Shape")->IsKindOf(Circle::StaticClass()));

    EXPECT_EQ(FindRuntimeClass("circle"), nullptr);  // names compare exactly
    EXPECT_EQ(CreateObject("NoSuchClass"), nullptr);
    EXPECT_NE(FindRuntimeClass("Tool"), nullptr);
    EXPECT_EQ(CreateObject("Tool"), nullptr);  // not creatable
    ASSERT_NE(CreateObject("Viewish"), nullptr);
    EXPECT_EQ(FindRuntimeClass("Viewish")->schema, kNoSchema);
}

TEST(RuntimeClassTest, SameNameFromTwoModulesPrefersTheAskingModule) {
    // Static, so the registered pointer stays valid as long as the registry may hold it.
    static const RuntimeClass other{"Circle", 1, Shape::StaticClass(), nullptr};
    // Serves only through its address, which identifies the pretended second module.
    static const int otherModule = 0;
    detail::RegisterClass(&other, &otherModule);
    EXPECT_EQ(detail::FindClass("Circle", &otherModule), &other);
    EXPECT_EQ(FindRuntimeClass("Circle"), Circle::StaticClass());            // this module's own
    EXPECT_EQ(detail::FindClass("Circle", nullptr), Circle::StaticClass());  // first registered
    // The registry outlives this test, so the extra Circle must be removed before other tests look
    // the name up.
    detail::UnregisterClass(&other);
    // A module without a class of that name falls back to the one still registered.
    EXPECT_EQ(detail::FindClass("Circle", &otherModule), Circle::StaticClass());
}

TEST(RuntimeClassTest, ObjectsRoundTripByClassNameAndSchema) {
    int document = 0;
    std::string out;
    {
        Archive ar(&out);
        auto c = Circle::Make();
        c->id = 7;
        c->name = "圆形";
        c->radius = 2.5;
        Shape s;
        s.id = 8;
        ar.WriteCount(2);
        WriteObject(ar, *c);
        WriteObject(ar, s);
        ar.Close();
    }
    // Skips the two-byte count. The nine bytes are the name length 6, the six letters of Circle
    // and the 16-bit schema 1.
    EXPECT_EQ(out.substr(2, 9), Bytes({6}) + "Circle" + Bytes({1, 0}));

    Archive ar(out);
    // Must come before the objects are read, because Shape::Serialize takes the document pointer
    // while loading.
    ar.SetDocument(&document);
    ASSERT_EQ(ar.ReadCount(), 2u);
    // Asking for Shape accepts the derived Circle and still creates the full Circle.
    std::unique_ptr<Shape> first = ReadObject<Shape>(ar);
    std::unique_ptr<Object> second = ReadObject(ar);
    ASSERT_EQ(first->GetRuntimeClass(), Circle::StaticClass());
    EXPECT_EQ(first->id, 7);
    EXPECT_GBK_EQ(first->name, "圆形");
    EXPECT_EQ(static_cast<Circle*>(first.get())->radius, 2.5);
    EXPECT_EQ(first->document, &document);
    ASSERT_EQ(second->GetRuntimeClass(), Shape::StaticClass());
    EXPECT_EQ(static_cast<Shape*>(second.get())->id, 8);
}

TEST(RuntimeClassTest, UnsuitableObjectsInTheStream) {
    // Builds a complete Circle body of id, name and radius whatever the name given, so the outcome
    // depends on the class name, the schema and the requested type, not on missing data. The last
    // row is the control: a Circle with its proper schema, read as a Shape, raises nothing.
    auto stream = [](const std::string& name, int schema) {
        return Stored([&](Archive& ar) {
            ar << name << static_cast<uint16_t>(schema) << int32_t{1} << std::string("x") << 1.0;
        });
    };
    const struct {
        std::string stream;
        std::function<void(Archive&)> read;
        int cause;
    } rows[] = {
        {stream("Unknown", 0), [](Archive& ar) { ReadObject(ar); }, kArchiveBadClass},
        {stream("Tool", 0xFFFF), [](Archive& ar) { ReadObject(ar); }, kArchiveBadClass},
        {stream("Viewish", 0xFFFF), [](Archive& ar) { ReadObject(ar); }, kArchiveBadClass},
        {stream("Shape", 0), [](Archive& ar) { ReadObject<Circle>(ar); }, kArchiveBadClass},
        {stream("Circle", 0), [](Archive& ar) { ReadObject(ar); }, kArchiveBadSchema},
        {stream("Circle", 1), [](Archive& ar) { ReadObject<Shape>(ar); }, kArchiveNone},
    };
    for (const auto& r : rows) {
        Archive ar(r.stream);
        EXPECT_EQ(CauseOf([&] { r.read(ar); }), r.cause) << testing_support::Readable(r.stream);
    }
    std::string out;
    Archive ar(&out);
    Viewish v;
    EXPECT_EQ(CauseOf([&] { WriteObject(ar, v); }), kArchiveBadClass);  // not serialisable
}

}  // namespace
}  // namespace base
