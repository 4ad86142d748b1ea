/*
 * Turns a chart page into a byte string and back, and moves that string to and from disk. The
 * stored order is layout kind, saved layout, page source, object count, then the objects, and
 * reading must follow the same order as writing. Saving collects a header from the view and
 * encodes it with the view's object list; loading decodes the bytes into a separate page and then
 * hands its parts to the view.
 */
#include "chart/page_file.h"

#include "base/archive.h"
#include "base/file.h"
#include "chart/chart_view.h"

namespace {
// Bytes of the smallest stored object: a one-byte class name, the schema and the base record.
constexpr size_t kMinObjectBytes = 1 + 2 + 57;
}  // namespace

std::string EncodePage(const PageContents& header, const std::vector<CQXBase*>& objects) {
    std::string out;
    base::Archive ar(&out);
    ar << header.layoutKind << header.savedLayout;
    // SerializeSource takes a non-const reference because it also reads, so the const header needs
    // a copy.
    StockSourceItem source = header.source;
    SerializeSource(ar, source);
    ar.WriteCount(uint32_t(objects.size()));
    for (CQXBase* object : objects) base::WriteObject(ar, *object);
    ar.Close();
    return out;
}

std::unique_ptr<PageContents> DecodePage(std::string_view bytes, std::string* error) {
    auto page = std::make_unique<PageContents>();
    try {
        base::Archive ar(bytes);
        ar >> page->layoutKind >> page->savedLayout;
        SerializeSource(ar, page->source);
        const uint32_t count = ar.ReadCount(kMinObjectBytes);
        page->objects.reserve(count);
        for (uint32_t i = 0; i < count; ++i) page->objects.push_back(base::ReadObject<CQXBase>(ar));
        // Bytes left after the last object make the page invalid, with the same error as a short
        // read.
        if (ar.BytesLeft() != 0) throw base::ArchiveException(base::kArchiveEndOfFile);
    } catch (const base::ArchiveException& e) {
        if (error) *error = e.what();
        return nullptr;
    }
    return page;
}

bool SavePageFile(const std::string& path, CQXView& view, std::string* error) {
    PageContents header;
    header.layoutKind = view.GetLayoutKind(nullptr);
    header.savedLayout = view.GetSavedLayout();
    header.source = *view.GetPageParam();
    base::FileError err;
    if (!base::AtomicReplaceFile(path, EncodePage(header, view.GetObjectList()), &err)) {
        if (error) *error = err.Describe();
        return false;
    }
    return true;
}

bool LoadPageFile(const std::string& path, CQXView& view, std::string* error) {
    std::string bytes;
    base::FileError err;
    if (!base::ReadWholeFile(path, &bytes, &err)) {
        if (error) *error = err.Describe();
        return false;
    }
    // Decoding ends before the view is touched, so a bad file leaves the current page in place.
    std::unique_ptr<PageContents> page = DecodePage(bytes, error);
    if (!page) return false;
    view.ClearPage(true);
    view.SetLayoutKind(page->layoutKind);
    view.SetSavedLayout(page->savedLayout);
    view.SetPageParam(page->source);
    for (auto& object : page->objects) {
        object->SetView(&view);
        view.AddObject(object.get());
        auto info = std::make_unique<CreatedDrawObjInfo>();
        // Ownership leaves the decoded page here and passes to the record marked as owned.
        info->object = object.release();
        info->source = page->source;
        info->owned = true;
        view.CreatedObjects().push_back(std::move(info));
    }
    return true;
}
