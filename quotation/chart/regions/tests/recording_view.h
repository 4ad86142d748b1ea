// A page view that records what a technical-analysis region asks of it: its view messages
// (with the records of the data window, the data tip and the information request) and the
// menus its figures ask it to show.
#pragma once

#include <algorithm>
#include <vector>

#include "regions/tech_view_messages.h"
#include "regions_test_env.h"

namespace tech_test {

// A page that records what the region asks of it.
class RecordingView : public regions_test::WindowView {
  public:
    int SendViewMessage(int code, void* record) override {
        codes.push_back(code);
        if (code == kViewMessageInfoIndexRequest)
            asked = static_cast<InfoIndexRequestRecord*>(record)->instrument.codeInfo;
        if (code == kViewMessageDataWindow) window = *static_cast<DataWindowRecord*>(record);
        if (code == kViewMessageDataTip) tip = *static_cast<RegionDataTip*>(record);
        return 1;
    }
    int NotifyFromFigure(int, int, int, CQXBase*, int menu) override {
        menus.push_back(menu);
        return 1;
    }
    int Count(int code) const { return int(std::count(codes.begin(), codes.end(), code)); }
    std::vector<int> codes;
    std::vector<int> menus;
    CodeInfo asked;
    DataWindowRecord window;
    RegionDataTip tip;
};


}  // namespace tech_test
