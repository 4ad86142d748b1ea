// The client's record operations: a line's value text (with the formats it refuses), colour
// items, the instrument-source record's name and archive form.
#include <gtest/gtest.h>

#include "common/formula_shared_objects.h"
#include "qdata/client_formula_records.h"

namespace {

// The format is free text that reaches a printf-style conversion, so it must contain exactly one
// numeric conversion. With %d, 12.7 is cut to 12; %5.2f pads 3.14 to five characters, hence the
// blank before it.
TEST(ClientFormulaRecords, LineValueTextTakesOneNumericConversionOnly) {
    SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"%d", 12.7, "12"},       {"%I", 12.7, "12"},      {"%.1f%%", 12.75, "12.8%"},
        {"价%5.2f元", 3.14159, "价 3.14元"}, {"none", 12.7, "12.700"}, {nullptr, 12.7, "12.700"},
        // Formats that would read what is not there fall back to "%.3f".
        {"%s", 1.5, "1.500"},     {"%n", 1.5, "1.500"},    {"%d%d", 1.5, "1.500"},
        {"%f %s", 1.5, "1.500"},  {"%999999f", 1.5, "1.500"},
    };
    for (const Case& c : cases) {
        // A new line for each case, so no format is carried over from the one before.
        CLineProperty line;
        qdata::SetLineFormatText(&line, c.format);
        EXPECT_EQ(qdata::FormatLineValue(line, TavDrawData(c.value)), c.text) << (c.format ? c.format : "null");
    }
    CLineProperty line;
    // A missing value gives empty text, not the number that marks it.
    EXPECT_EQ(qdata::FormatLineValue(line, TavDrawData(kFormulaNoValue)), "");
}

TEST(ClientFormulaRecords, ColourItems) {
    ColorProperty red;
    red.name = "红";
    // Without a source the colour, id and pen get their defaults, but the name stays.
    qdata::CopyColourOrDefault(&red, nullptr);
    EXPECT_EQ(red.name, "红");
    EXPECT_EQ(red.colour, 0xFFFF00u);
    EXPECT_EQ(red.id, -1);
    EXPECT_EQ(red.penStyle, 1);
    ColorProperty orange;
    orange.colour = 0x00FF8000;
    // The three colour bytes are inverted, FF8000 to 007FFF, while the top byte stays 0.
    EXPECT_EQ(qdata::GetInvertedColour(orange), 0x00007FFFu);
}

TEST(ClientFormulaRecords, StockSourceNameAndArchive) {
    StockSourceItem item;
    qdata::SetStockSourceName(&item, std::string(40, 'x'));
    EXPECT_EQ(std::string(item.name, 32), std::string(32, 'x'));  // no room for a terminator
    item.kind = StockSourceItem::kKindMarket;
    item.code = CodeInfo(0x6101, "AU9999");
    item.markets[0] = 0x6101;
    // Version 0 does not carry the markets, so they read back as 0; version 1 keeps them.
    for (int16_t version : {0, 1}) {
        std::string bytes;
        {
            // The inner scope ends the writer before its bytes are read.
            base::Archive out(&bytes);
            qdata::SerializeStockSource(&item, out, version);
            out.Close();
        }
        StockSourceItem back;
        base::Archive in(bytes);
        qdata::SerializeStockSource(&back, in, version);
        EXPECT_EQ(back.code.GetCode(), "AU9999");
        EXPECT_EQ(back.markets[0], version > 0 ? 0x6101 : 0) << version;
        // Nothing may be left over, or the next record in an archive would be read from the wrong
        // place.
        EXPECT_EQ(in.BytesLeft(), 0u) << version;
    }
    WizardResultData result;
    result.code = CodeInfo(0x6101, "AG9999");
    // The code stands in until a text is set, and the text then wins.
    EXPECT_EQ(qdata::GetTextOrCode(result), "AG9999");
    result.SetText("条件选股");
    EXPECT_EQ(qdata::GetTextOrCode(result), "条件选股");
}

}  // namespace
