// The formula object: its record, the password digest, the fill operations and the texts of the
// formula manager.
#include <gtest/gtest.h>

#include <cstring>

#include "base/archive.h"
#include "engine_test_support.h"

using namespace formula_test;

namespace {

// Serialize also changes the formula it stores: a source lacking its final semicolon is completed
// in place. That is why the parameter is a non-const reference, and why RoundTrip can see the new
// text on the same object afterwards.
std::string Write(CExpression& f) {
    std::string bytes;
    base::Archive out(&bytes);
    f.Serialize(out);
    out.Close();
    return bytes;
}

std::unique_ptr<CExpression> Read(const std::string& bytes) {
    auto f = std::make_unique<CExpression>();
    // The braces matter: with parentheses this line would declare a function named in that takes a
    // string_view called bytes.
    base::Archive in{std::string_view(bytes)};
    f->Serialize(in);
    return f;
}

// A record written field by field, as an older program wrote it.
std::string Record(int32_t version, const std::string& password, const std::string& source,
                   int32_t paramCount = 0) {
    // The order of the fields is the record format, since nothing in the bytes names them.
    // paramCount is written alone, with no entries behind it, so a count above zero promises data
    // the record does not hold.
    std::string bytes;
    base::Archive out(&bytes);
    out << version << static_cast<uint8_t>(1) << std::string("OLD") << password << source;
    out << std::string("desc") << std::string("notes") << std::string("wizard")
        << std::string("extra");
    // The casts fix the stored widths at two, two and four bytes. The 3 comes back as the display
    // options.
    out << static_cast<int16_t>(3) << static_cast<int16_t>(0x40) << static_cast<int32_t>(16);
    out << paramCount;
    out.Close();
    return bytes;
}

std::unique_ptr<CExpression> Sample() {
    auto holder = std::make_unique<CExpression>();
    CExpression& f = *holder;
    f.SetName("KDJ");
    f.SetKind(kFormulaTech);
    f.SetDescription("随机指标");
    f.SetNotes("notes");
    f.SetParamWizard("wizard");
    f.SetExtraText("extra");
    f.SetDisplayOptions(0x21);
    f.SetDefaultPeriod(0x80);
    f.SetFlags(0x10);
    f.SetSource("RSV:=(C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100");
    // Tests rely on the difference between the two parameters: N has limits and a step, while m1
    // has only a value and a lower-case name. Both are handed over to the formula and not deleted
    // here.
    auto* n = new CNumericValue();
    n->SetValue(9);
    n->SetMax(100);
    n->SetMin(1);
    n->SetStep(1);
    f.AddParam("N", n);
    auto* m = new CNumericValue();
    m->SetValue(3);
    f.AddParam("m1", m);
    return holder;
}

TEST(FormulaRecord, RoundTrip) {
    EnsureHooks();
    CExpression f;
    f.SetName("KDJ");
    f.SetKind(kFormulaTech);
    f.SetDescription("随机指标");
    f.SetSource("X:=1");
    auto* n = new CNumericValue();
    n->SetValue(9);
    n->SetMax(100);
    n->SetMin(1);
    n->SetStep(2);
    f.AddParam("n", n);
    const std::string bytes = Write(f);
    // The source was completed; the object keeps the completed text and its end marks.
    EXPECT_EQ(f.GetSourceText(), "X:=1;");
    std::unique_ptr<CExpression> r = Read(bytes);
    EXPECT_EQ(r->GetName(), "KDJ");
    EXPECT_EQ(r->GetKind(), kFormulaTech);
    EXPECT_EQ(r->GetDescription(), "随机指标");
    // The length 7 is the five characters of X:=1; plus two NUL end marks. It must be given, as a
    // plain literal would stop at the first NUL.
    EXPECT_EQ(r->GetSource(), std::string("X:=1;\0\0", 7));
    // The test never sets a period, so this is the value a fresh formula carries through the
    // record.
    EXPECT_EQ(r->GetDefaultPeriod(), 0x40);
    ASSERT_EQ(r->GetParamCount(), 1);
    CValue* p = nullptr;
    // The parameter was added as "n", but keys are kept in upper case.
    ASSERT_TRUE(r->GetParamTable()->Lookup("N", &p));
    auto* rn = static_cast<CNumericValue*>(p);
    EXPECT_EQ(rn->GetValue(), 9);
    EXPECT_EQ(rn->GetMax(), 100);
    EXPECT_EQ(rn->GetMin(), 1);
    EXPECT_EQ(rn->GetStep(), 2);
    // Written again, the record does not grow.
    EXPECT_EQ(Write(*r), bytes);
    // The layout: version 1, kind, counted strings...
    EXPECT_EQ(bytes.substr(0, 9), std::string("\x01\0\0\0\x01\x03KDJ", 9));
}

TEST(FormulaRecord, SourceCompletion) {
    EnsureHooks();
    // Each pair is the source as set and the text expected in the record. A lone character gets no
    // semicolon, a closing semicolon of either width is not doubled, and text from the first NUL
    // on is dropped.
    const std::pair<std::string, std::string> cases[] = {
        {"X", "X"},
        {"X:=1", "X:=1;"},
        {"X:=1；", "X:=1；"},
        {"X:=1;", "X:=1;"},
        {std::string("A:=1;\0B", 7), "A:=1;"},
    };
    for (const auto& [source, written] : cases) {
        CExpression f;
        f.SetName("F");
        f.SetSource(source);
        const std::string bytes = Write(f);
        // A short string is stored as one length byte and its characters, so X:=1; is searched as
        // 5 followed by the text. Finding that byte proves the end marks were not counted in: with
        // them it would be 7.
        EXPECT_NE(bytes.find(std::string(1, static_cast<char>(written.size())) + written),
                  std::string::npos)
            << source;
        EXPECT_EQ(Read(bytes)->GetSourceText(), written);
    }
    // A stored source with NUL characters inside is read whole and written up to the first.
    std::unique_ptr<CExpression> r = Read(Record(1, "", std::string("A:=1;\0junk", 10)));
    // Reading appends the two end marks to whatever was stored, here 10 + 2 = 12 characters.
    // Writing then cuts at the first NUL, which leaves five, and the next read makes them seven.
    EXPECT_EQ(r->GetSource(), std::string("A:=1;\0junk\0\0", 12));
    EXPECT_EQ(Read(Write(*r))->GetSource(), std::string("A:=1;\0\0", 7));
}

TEST(FormulaRecord, OlderAndBrokenRecords) {
    EnsureHooks();
    // Any version reads like version 1; no parameters leave no parameter table.
    std::unique_ptr<CExpression> r = Read(Record(7, "", "C;"));
    EXPECT_EQ(r->GetName(), "OLD");
    EXPECT_EQ(r->GetOwnParamTable(), nullptr);
    EXPECT_EQ(r->GetDisplayOptions(), 3);
    // A short record, a negative or an impossible parameter count: the archive's exception.
    std::string bytes = Record(1, "", "C;");
    // The parameter count is the last field, so dropping two bytes cuts it in half.
    EXPECT_THROW(Read(bytes.substr(0, bytes.size() - 2)), base::ArchiveException);
    EXPECT_THROW(Read(Record(1, "", "C;", -1)), base::ArchiveException);
    // The count itself is well formed, but no entry follows it, so reading has to end in the
    // exception.
    EXPECT_THROW(Read(Record(1, "", "C;", 1000000)), base::ArchiveException);
}

TEST(FormulaRecord, PasswordsAreKeptAsDigests) {
    EnsureHooks();
    // An old record with a plain password: read, it is replaced by its digest at once.
    std::unique_ptr<CExpression> r = Read(Record(1, "secret", "C;"));
    EXPECT_NE(r->GetPasswordDigest(), "secret");
    EXPECT_TRUE(IsPasswordDigest(r->GetPasswordDigest()));
    EXPECT_EQ(r->CheckPassword("secret"), 1);
    EXPECT_EQ(r->CheckPassword("Secret"), 0);
    EXPECT_EQ(r->CheckPassword(""), 0);
    const std::string written = Write(*r);
    EXPECT_EQ(written.find("secret"), std::string::npos);
    // A stored digest must be recognised and kept as it is. If it were digested a second time, the
    // two digests would differ and "secret" would no longer match.
    std::unique_ptr<CExpression> again = Read(written);
    EXPECT_EQ(again->GetPasswordDigest(), r->GetPasswordDigest());
    EXPECT_EQ(again->CheckPassword("secret"), 1);
    // Two digests of one password differ by their salt.
    CExpression a, b;
    // The name is needed for the copy below, because CopyFrom takes nothing from an unnamed
    // formula.
    a.SetName("A");
    a.SetPassword("pw");
    b.SetPassword("pw");
    EXPECT_NE(a.GetPasswordDigest(), b.GetPasswordDigest());
    EXPECT_EQ(b.CheckPassword("pw"), 1);
    // The copy keeps the digest unchanged; no password checks an empty entry only.
    CExpression copy;
    copy.CopyFrom(&a);
    EXPECT_EQ(copy.GetPasswordDigest(), a.GetPasswordDigest());
    // Setting an empty password removes the protection instead of storing a digest of the empty
    // text.
    a.SetPassword("");
    EXPECT_FALSE(a.HasPassword());
    EXPECT_EQ(a.CheckPassword(""), 1);
}

TEST(FormulaRecord, CopyFrom) {
    EnsureHooks();
    std::unique_ptr<CExpression> sample = Sample();
    CExpression& source = *sample;
    CExpression target;
    target.SetName("KEEP");
    target.CopyFrom(&source);
    EXPECT_EQ(target.GetName(), "KEEP");  // the name only when empty
    EXPECT_EQ(target.GetKind(), kFormulaTech);
    EXPECT_EQ(target.GetNotes(), "notes");
    EXPECT_EQ(target.GetDisplayOptions(), 0x21);
    EXPECT_EQ(target.GetDefaultPeriod(), 0x80);
    // The sample was never written or read, so its source has no end marks yet; the copy gets two.
    EXPECT_EQ(target.GetSource(), source.GetSource() + std::string(2, '\0'));
    ASSERT_EQ(target.GetParamCount(), 2);
    // The order list follows the sequence of the AddParam calls, and m1 is again found under its
    // upper-case key.
    const std::vector<CValue*>& order = *target.GetOwnParamTable()->GetOrder();
    EXPECT_EQ(target.GetOwnParamTable()->KeyOf(order[0]), "N");
    EXPECT_EQ(target.GetOwnParamTable()->KeyOf(order[1]), "M1");
    EXPECT_EQ(static_cast<CNumericValue*>(order[0])->GetMax(), 100);
    // Nothing from a formula without a name.
    CExpression unnamed;
    CExpression untouched;
    untouched.SetNotes("n");
    untouched.CopyFrom(&unnamed);
    EXPECT_EQ(untouched.GetNotes(), "n");
}

// A foreign formula record: head, parameter entries, texts.
struct ForeignRecord {
    std::vector<uint8_t> bytes;
    // These are offsets and not pointers because each AddText enlarges the vector and may move its
    // storage. View turns them into addresses once the record is complete.
    size_t head = 0, params = 0, text1 = 0, text2 = 0, text3 = 0, block4 = 0;

    // Fields lie at offsets such as 26 that are not aligned for an int32_t, hence memcpy. The
    // vector must already reach four bytes past the offset.
    static void Put32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }
    // Appends a four-byte length and then the characters without a terminator, so "C>O" takes
    // seven bytes. The result is the offset of the length, not of the characters.
    size_t AddText(const std::string& text) {
        const size_t at = bytes.size();
        bytes.resize(at + 4 + text.size());
        Put32(bytes, at, static_cast<int32_t>(text.size()));
        std::memcpy(&bytes[at + 4], text.data(), text.size());
        return at;
    }
    // Lays out a 30-byte head, two parameter entries of 32 bytes at 30 and 62, and then the texts
    // one after another.
    explicit ForeignRecord(int32_t type) {
        bytes.resize(30 + 2 * 32);
        Put32(bytes, 4, type);
        Put32(bytes, 26, 2);
        params = 30;
        // The import reads the minimum from the first number and the value from the third, which
        // the test checks as 1 and 12. The name starts 16 bytes into the entry, and copying two
        // bytes includes its NUL.
        const float p1[3] = {1, 100, 12};
        std::memcpy(&bytes[params], p1, sizeof(p1));
        std::memcpy(&bytes[params + 16], "N", 2);
        const float p2[3] = {0, 10, 5};
        std::memcpy(&bytes[params + 32], p2, sizeof(p2));  // no name: skipped
        text1 = AddText("描述");
        text2 = AddText("C>O");
        text3 = AddText("notes");
        // The block is nine bytes long and begins with that same number. The wizard text follows
        // it directly and its offset is not kept, so the import has to find it from block4.
        block4 = bytes.size();
        bytes.resize(block4 + 9);
        Put32(bytes, block4, 9);
        AddText("wizard");
    }
    // The view only borrows the bytes: it is valid while the record lives and its vector is not
    // resized. The end pointer is the limit against which text lengths can be checked.
    VavExpress View() const {
        VavExpress v;
        const uint8_t* base = bytes.data();
        v.head = base + head;
        v.params = {base + params, base + params + 32};
        v.text1 = base + text1;
        v.text2 = base + text2;
        v.text3 = base + text3;
        v.block4 = base + block4;
        v.end = base + bytes.size();
        return v;
    }
};

TEST(FormulaRecord, ImportForeign) {
    EnsureHooks();
    // Each row gives the foreign type, the expected kind and the expected flags. Types 3 and 4
    // both become technical formulas and differ only in the flag, 8 or 16.
    const std::tuple<int32_t, int, int32_t> kinds[] = {
        {1, kFormulaSystem, 0}, {3, kFormulaTech, 8},     {4, kFormulaTech, 16},
        {5, kFormulaKColor, 0}, {0, kFormulaExplorer, 0}, {2, 0, 0}};
    for (const auto& [type, kind, flags] : kinds) {
        ForeignRecord record(type);
        VavExpress view = record.View();
        CExpression f;
        // The digest and the extra text are set beforehand to show that an import clears what the
        // formula held.
        f.SetPasswordDigest("$pbkdf2-sha256$1$00$00");
        f.SetExtraText("x");
        f.ImportForeign(&view);
        EXPECT_EQ(f.GetKind(), kind) << type;
        EXPECT_EQ(f.GetFlags(), flags) << type;
        EXPECT_FALSE(f.HasPassword());
        EXPECT_EQ(f.GetExtraText(), "");
        EXPECT_EQ(f.GetDescription(), "描述");
        EXPECT_EQ(f.GetSource(), std::string("C>O\0\0", 5));
        EXPECT_EQ(f.GetNotes(), "notes");
        EXPECT_EQ(f.GetParamWizard(), "wizard");
        ASSERT_EQ(f.GetParamCount(), 1);
        CValue* n = nullptr;
        ASSERT_TRUE(f.GetParamTable()->Lookup("N", &n));
        EXPECT_EQ(n->GetValue(nullptr), 12);
        EXPECT_EQ(static_cast<CNumericValue*>(n)->GetMin(), 1);
    }
    // A text whose length runs past the record's end is not read.
    ForeignRecord broken(3);
    // Only the length of the source text is damaged. The notes have their own pointer and are
    // still imported.
    ForeignRecord::Put32(broken.bytes, broken.text2, 1 << 30);
    VavExpress view = broken.View();
    CExpression f;
    f.ImportForeign(&view);
    EXPECT_EQ(f.GetSourceText(), "");
    EXPECT_EQ(f.GetNotes(), "notes");
    f.ImportForeign(nullptr);  // nothing happens
}

TEST(FormulaRecord, ForeignNumberBlocks) {
    auto block = [](int32_t count, std::vector<float> numbers) {
        // A block is a count and room for seven floats; slots not given stay zero.
        std::vector<uint8_t> b(32, 0);
        std::memcpy(b.data(), &count, 4);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!numbers.empty()) std::memcpy(b.data() + 4, numbers.data(), numbers.size() * 4);
        return b;
    };
    EXPECT_EQ(ValidateVavNumberBlock(block(0, {}).data()), 0);
    EXPECT_EQ(ValidateVavNumberBlock(block(3, {20, 50, 80}).data()), 0);
    // The third slot is zero although the count claims three numbers. The reverse, a number beyond
    // the count as in 2 with {1, 2, 3}, gives the same code 1, while negative or tiny numbers give
    // 32.
    EXPECT_EQ(ValidateVavNumberBlock(block(3, {20, 50}).data()), 1);
    EXPECT_EQ(ValidateVavNumberBlock(block(2, {20, -5}).data()), 32);
    EXPECT_EQ(ValidateVavNumberBlock(block(2, {1, 2, 3}).data()), 1);
    EXPECT_EQ(ValidateVavNumberBlock(block(1, {1e-8f}).data()), 32);
    EXPECT_EQ(IsVavWizardBlock(nullptr), 0);
    std::vector<uint8_t> nine = block(9, {});
    EXPECT_EQ(IsVavWizardBlock(nine.data()), 1);
}

TEST(FormulaRecord, ManagerTexts) {
    EnsureHooks();
    std::unique_ptr<CExpression> sample = Sample();
    CExpression& f = *sample;
    std::string out;
    EXPECT_EQ(f.Find("KD", &out, 0x200), 1);
    EXPECT_EQ(out.find("1KDJ公式全名随机指标公式描述notes公式注释wizard参数精灵"), 0u);
    // LLV occurs only in the sample's source, so the result depends on the places the third
    // argument selects: these two bits miss it and 0x2000 finds it.
    EXPECT_EQ(f.Find("LLV", &out, 0x200 | 0x400), 0);
    EXPECT_EQ(f.Find("LLV", &out, 0x2000), 1);
    EXPECT_EQ(f.Find("NOTES", &out, 0x800), 1);  // the field is upper-cased, the text is not

    std::vector<std::string> eidolon = f.MakeDefaultEidolon();
    // One heading line and one line for each parameter. The brackets show minimum and maximum, so
    // M1, which has no limits set, prints 0-0.
    ASSERT_EQ(eidolon.size(), 3u);
    EXPECT_EQ(eidolon[0], " 请设置计算参数：");
    EXPECT_EQ(eidolon[1], "N:Param#1(1-100)");
    EXPECT_EQ(eidolon[2], "M1:Param#2(0-0)");
    CExpression none;
    EXPECT_TRUE(none.MakeDefaultEidolon().empty());

    // The parameter text needs a drawn line.
    EXPECT_EQ(f.GetParamText(), "");
    // The sample's own statement uses := and draws nothing, whereas K: defines a drawn line.
    f.SetSource("K:C*N;");
    ASSERT_EQ(f.Compile(), 0) << ErrorList();
    // The current values are listed in parameter order, including M1, which this source does not
    // use.
    EXPECT_EQ(f.GetParamText(), "9,3");
}

}  // namespace
