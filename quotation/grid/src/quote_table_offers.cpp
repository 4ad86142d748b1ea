// Price-offer and place-offer rows: a row's cells from a PriceOfferRecord, with the sign mark, the
// offer's date or time, and the code, place and condition names of PriceOffer_Code.ini.
#include <cstdio>
#include <ctime>

#include "chart/window_styles.h"
#include "common/app_directory.h"
#include "grid/quote_table.h"

namespace {

// Fills one table row from a PriceOfferRecord. Price and place offers share the record and most of
// the columns; the kind passed by the two table methods decides which fields are numbers, which
// are looked up as names, and how the time is written. FillOfferRow addresses cells by column id
// and passes over columns that the table does not have.
enum class OfferKind { kPrice, kPlace };

// The text of a record number in a section of PriceOffer_Code.ini, read afresh each time (the
// file is the user's to edit); empty when the file, section or key is missing.
std::string OfferText(const char* section, int32_t number) {
    const std::string path = GetAppSubDirectory(kSubDirSetting) + "PriceOffer_Code.ini";
    char key[16];
    std::snprintf(key, sizeof key, "%d", number);
    std::string text;
    ReadIniString(section, key, &text, path, "");
    return text;
}

// A stamp of 0 or less gives "-". One whose local year is 1970 is printed as a time without a
// date, for both kinds: in UTC, 34200 becomes "9:30:0", as the parts are not padded with zeros.
// Later stamps give date and time for a price offer and the date alone for a place offer.
std::string OfferTime(int32_t stamp, OfferKind kind) {
    if (stamp <= 0) return "-";
    const std::time_t t = stamp;
    std::tm local{};
    localtime_r(&t, &local);
    char text[48];
    if (local.tm_year + 1900 > 1970) {
        if (kind == OfferKind::kPrice)
            std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d", local.tm_year + 1900, local.tm_mon + 1,
                          local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        else
            std::snprintf(text, sizeof text, "%d-%d-%d", local.tm_year + 1900, local.tm_mon + 1,
                          local.tm_mday);
    } else {
        std::snprintf(text, sizeof text, "%d:%d:%d", local.tm_hour, local.tm_min, local.tm_sec);
    }
    return text;
}

// Each write to a cell replaces the result, and column 10059 is written last, so the caller gets
// the result of that write, or -1 if the table has no such column.
int FillOfferRow(CQXGridTable* t, OfferKind kind, int row, int unit, int16_t decimals,
                 int32_t reference, const PriceOfferRecord& r, const GridFlashRecord* data,
                 uint32_t flags) {
    // The helpers below turn ids into column indexes themselves, so the caller's by-id flag is
    // exchanged for the by-index one.
    const uint32_t f = (flags & ~kSetById) | kSetByIndex;
    int last = -1;
    auto number = [&](int id, double value) {
        const int col = t->FindColumnIndex(id);
        last = col < 0 ? -1 : t->SetCellDouble(row, col, value, reference, unit, decimals, f, data);
    };
    auto text = [&](int id, const std::string& value) {
        const int col = t->FindColumnIndex(id);
        last = col < 0 ? -1 : t->SetCellText(row, col, value, f, data);
    };
    auto lookup = [&](int id, const char* section, int32_t number) {
        // The column is checked first because OfferText reads the file on each call; a column that
        // is absent costs no file access.
        if (t->FindColumnIndex(id) >= 0) text(id, OfferText(section, number));
    };
    const int32_t* v = r.fields;  // v[n - 1] is field n
    // The mark compares field 4 with the reference: 1050 against 1000 gives "+", 950 gives "-",
    // and equal values give a space.
    text(10076, v[3] > reference ? "+" : v[3] < reference ? "-" : " ");
    number(10048, v[0]);
    number(10049, v[3]);
    number(10053, v[1]);
    number(10054, v[2]);
    // Read as unsigned, so that large values do not turn negative: a stored -1 is shown as
    // 4294967295.
    number(10171, double(uint32_t(v[4])));
    if (kind == OfferKind::kPrice) {
        number(10172, v[5]);
        number(10158, v[6]);
        number(10160, v[7]);
        number(10159, v[8]);
        number(10161, v[9]);
    } else {
        // For a place offer, fields 6, 8 and 10 are numbers of names and are looked up further
        // down, so only fields 7 and 9 are written as numbers here.
        number(10158, v[6]);
        number(10159, v[8]);
    }
    number(10179, v[10]);
    number(10180, v[11]);
    number(10173, v[12]);
    number(10186, v[13]);
    number(10187, v[14]);
    number(10188, v[15]);
    number(10189, v[16]);
    number(10190, v[18]);
    if (t->FindColumnIndex(10191) >= 0) text(10191, OfferTime(v[19], kind));
    if (kind == OfferKind::kPrice) {
        // Field 21 goes to column 10182 for both kinds, but its name comes from a different
        // section of the file.
        lookup(10182, "CODE", v[20]);
    } else {
        lookup(10182, "PLACE", v[20]);
        lookup(10160, "COMMERCE", v[7]);
        lookup(10161, "CONDITION1", v[9]);
        lookup(10176, "CONDITION2", v[5]);
    }
    number(10183, v[21]);
    number(10184, v[22]);
    number(10059, v[23]);
    return last;
}

}  // namespace

int CQXGridTable::FillPriceOfferCells(int row, StockUserInfo*, int unit, int16_t decimals,
                                      int32_t reference, const PriceOfferRecord* record,
                                      const void*, const GridFlashRecord* data, uint32_t flags) {
    // Without a record the row is left untouched and the result is -1, the same value as for a
    // missing last column.
    if (!record) return -1;
    return FillOfferRow(this, OfferKind::kPrice, row, unit, decimals, reference, *record, data, flags);
}

int CQXGridTable::FillPlaceOfferCells(int row, StockUserInfo*, int unit, int16_t decimals,
                                      int32_t reference, const PriceOfferRecord* record,
                                      const void*, const GridFlashRecord* data, uint32_t flags) {
    if (!record) return -1;
    return FillOfferRow(this, OfferKind::kPlace, row, unit, decimals, reference, *record, data, flags);
}
