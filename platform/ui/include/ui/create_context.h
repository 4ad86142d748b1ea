// What a frame hands down while it makes its client windows: the view class to make, the
// document it shows and the template that made both. Splitters pass it on to their panes; a
// view created with it (as the lpCreateParams of its creation) joins the document.
#pragma once

namespace base {
struct RuntimeClass;
}

namespace ui {

class Document;
class DocTemplate;
class FrameWnd;
class View;

struct CreateContext {
    const base::RuntimeClass* m_pNewViewClass = nullptr;  // the view to make (a View kind)
    Document* m_pCurrentDoc = nullptr;
    DocTemplate* m_pNewDocTemplate = nullptr;  // when a new frame is made for a document
    View* m_pLastView = nullptr;               // the view a new frame copies its document from
    FrameWnd* m_pCurrentFrame = nullptr;
};

}  // namespace ui
