// The view of the first page while the client has no quote table of its own: it asks for the
// current quotes of the instruments of the gold exchange (else of the first market the tables
// hold), so that the first page asks for its data the way the report page will.
#pragma once

#include <cstdint>
#include <vector>

#include "base/live_objects.h"
#include "common/code_info.h"
#include "frame/page_view.h"

class CQXChildFrame;

class FirstPageView : public PageView {
  public:
    explicit FirstPageView(CQXChildFrame* frame);
    ~FirstPageView() override;

    // The most instruments one request asks for.
    static constexpr int kMaxInstruments = 32;

    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                    std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    void RequestPageData() override;
    void OnAnswer(const CommData& answer) override;
    // An instrument chosen in the keyboard wizard (its key, else a code as its text) becomes the
    // page's current one: it leads the requests and the page's tab shows its code.
    bool OnWizardResult(const WizardResultData& result) override;

    uint32_t RequesterKey() const { return key_.key(); }
    int AnswersReceived() const { return answers_; }

  private:
    std::vector<StockUserInfo*> Instruments() const;

    CQXChildFrame* frame_;
    base::LiveKey<FirstPageView> key_{this};
    int answers_ = 0;
    CodeInfo chosen_;  // empty: the market's first instrument leads
};
