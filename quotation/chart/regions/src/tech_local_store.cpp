// The technical-analysis region's bars kept in the local store: the raw bars of an instrument
// written to its bar file after every server answer and when the region closes, so that the
// next load asks the server only for what is missing.
#include "regions/tech_analysis.h"

#include "chart/frame_host.h"

namespace {

// The six characters an instrument's file is named by (four from the third for market 0x1200).
std::string ShortCode(const CodeInfo& code) {
    const std::string text = code.GetCode();
    if ((code.marketType & 0xFF00) == 0x1200) return text.size() > 2 ? text.substr(2, 4) : "";
    return text.substr(0, 6);
}

}  // namespace

bool CCutTechAnalysis::SaveBarsToLocalStore(const AnalisysObjData& record) const {
    if (record.raw.empty() || !GetDiskStore()) return false;
    // The raw bars are base bars: they go to the base bars' file.
    HistoryRequestBody body = body_;
    body.multiplier = 1;
    body.code = record.code;
    return SaveBarsToBarFile(body, record.raw);
}

void CCutTechAnalysis::SaveAnsweredBars(const AnalisysObjData& record) const {
    if (ShortCode(record.code) == body_.code.GetCode().substr(0, 6)) SaveBarsToLocalStore(record);
}

bool CCutTechAnalysis::ReadOverlayLocalBars(AnalisysObjData* overlay) const {
    if (!overlay || !GetDiskStore()) return false;
    HistoryRequestBody body = body_;
    body.multiplier = 1;
    body.code = overlay->code;
    std::vector<StockDay> bars = ReadBarsFromBarFile(GetDiskStore(), body);
    if (bars.empty()) return false;
    overlay->raw = std::move(bars);
    return true;
}
