#include "pages/cut_page_frame_view.h"

#include "frame/child_frame.h"
#include "pages/cut_page.h"

CutPageFrameView::CutPageFrameView(CQXChildFrame* frame, CViewCutPage* page)
    : frame_(frame), page_(page) {}

RequestPacket CutPageFrameView::MakeRequestPacket(StockUserInfo** instrument, int kind,
                                                  int16_t* length, std::vector<StockUserInfo*>* list,
                                                  std::vector<RequestPacket>* packets,
                                                  std::vector<int16_t>* lengths) {
    if (instrument) *instrument = nullptr;
    if (length) *length = 0;
    if (page_) page_->CollectInstruments(list);
    if (kind != -1 && page_ && packets && lengths) page_->CollectRequests(kind, packets, lengths);
    return nullptr;
}

void CutPageFrameView::RequestPageData() {
    // The frame's refresh comes here: the cells ask for themselves (never back to the frame).
    if (page_) page_->RequestData();
}

void CutPageFrameView::OnAnswer(const CommData& answer) {
    if (page_) page_->DistributeAnswer(answer);
}

bool CutPageFrameView::IsUsable() const { return page_ && page_->m_hWnd; }
