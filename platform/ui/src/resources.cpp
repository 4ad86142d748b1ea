// Resources defined in code: modules by name, the current module, cursor and icon handles.
#include "ui/resources.h"

#include <map>
#include <mutex>
#include <vector>

#include "ui/input.h"

namespace ui {

// Holds strings and pictures by numeric id in modules registered by name, and gives out numbers as
// handles for cursor and icon pictures. A load first finds the picture under the module's own
// mutex, then enters its address in a handle list under the registry's mutex; the image getters
// turn the number back into that address. This works because the registry drops no module and a
// replaced picture is kept in retired_. One module is current and serves the string loads that
// name none.
void ResourceModule::AddString(UINT id, std::string gbk) {
    std::lock_guard<std::mutex> lock(mu_);
    strings_[id] = std::move(gbk);
}

void ResourceModule::AddStrings(std::initializer_list<std::pair<UINT, const char*>> strings) {
    std::lock_guard<std::mutex> lock(mu_);
    // A null text is stored as an empty string, and a repeated id takes the later text.
    for (auto& [id, s] : strings) strings_[id] = s ? s : "";
}

// The result tells a missing id from a string that is really empty, since both leave *text empty.
// A null `text` makes this a plain test for the id.
bool ResourceModule::LoadString(UINT id, std::string* text) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = strings_.find(id);
    if (it == strings_.end()) {
        if (text) text->clear();
        return false;
    }
    if (text) *text = it->second;
    return true;
}

bool ResourceModule::Add(std::map<UINT, std::unique_ptr<PixelImage>>& m, UINT id,
                         PixelImage image) {
    // Refused before the slot is touched, so a bad image leaves the picture already stored under
    // this id in place.
    if (!image.IsValid()) return false;
    std::lock_guard<std::mutex> lock(mu_);
    // A replaced picture stays alive: handles made from it may still be in use.
    auto& slot = m[id];
    // Moving the unique_ptr leaves the PixelImage at its old address, which is what the handle
    // lists hold.
    if (slot) retired_.push_back(std::move(slot));
    slot = std::make_unique<PixelImage>(std::move(image));
    return true;
}

bool ResourceModule::AddBitmap(UINT id, PixelImage image) {
    return Add(bitmaps_, id, std::move(image));
}
bool ResourceModule::AddIcon(UINT id, PixelImage image) {
    return Add(icons_, id, std::move(image));
}
bool ResourceModule::AddCursor(UINT id, PixelImage image) {
    return Add(cursors_, id, std::move(image));
}

// The pointer outlives the lock: a later Add under the same id retires the picture instead of
// freeing it.
const PixelImage* ResourceModule::Find(const std::map<UINT, std::unique_ptr<PixelImage>>& m,
                                       UINT id) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = m.find(id);
    return it == m.end() ? nullptr : it->second.get();
}

const PixelImage* ResourceModule::FindBitmap(UINT id) const { return Find(bitmaps_, id); }
const PixelImage* ResourceModule::FindIcon(UINT id) const { return Find(icons_, id); }
const PixelImage* ResourceModule::FindCursor(UINT id) const { return Find(cursors_, id); }

namespace {

struct Modules {
    std::mutex mu;
    std::map<std::string, std::unique_ptr<ResourceModule>> byName;
    HINSTANCE current = nullptr;
    // Handles of pictures: index + base.
    std::vector<const PixelImage*> cursors;
    std::vector<const PixelImage*> icons;
};
Modules& M() {
    // Allocated once and not deleted, so the registry still works while other static objects are
    // being destroyed.
    static Modules* m = new Modules;
    return *m;
}

constexpr std::uintptr_t kPictureHandleBase = 0x100000;

// Call with the registry's mutex held. The same picture gets the same handle again, and entries
// are not removed, so an index stays good: the third new picture gets 0x100002.
std::uintptr_t HandleFor(std::vector<const PixelImage*>& list, const PixelImage* img) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == img) return kPictureHandleBase + i;
    }
    list.push_back(img);
    return kPictureHandleBase + list.size() - 1;
}

const PixelImage* ImageFor(const std::vector<const PixelImage*>& list, std::uintptr_t h) {
    // The lower bound is tested first because the unsigned subtraction would wrap. With three
    // pictures 0x100003 gives null.
    if (h < kPictureHandleBase || h - kPictureHandleBase >= list.size()) return nullptr;
    return list[h - kPictureHandleBase];
}

}  // namespace

ResourceModule* GetResourceModule(const std::string& name) {
    std::lock_guard<std::mutex> lock(M().mu);
    auto& slot = M().byName[name];
    if (!slot) {
        slot = std::make_unique<ResourceModule>(name);
        // The first module made becomes the current one, without a call to SetResourceHandle.
        if (!M().current) M().current = slot.get();
    }
    return slot.get();
}

HINSTANCE GetResourceHandle() {
    std::lock_guard<std::mutex> lock(M().mu);
    return M().current;
}

void SetResourceHandle(HINSTANCE module) {
    std::lock_guard<std::mutex> lock(M().mu);
    M().current = module;
}

bool LoadString(UINT id, std::string* text, HINSTANCE module) {
    if (!module) module = GetResourceHandle();
    if (!module) {
        if (text) text->clear();
        return false;
    }
    return module->LoadString(id, text);
}

HCURSOR LoadCursor(HINSTANCE module, UINT id) {
    // No module means a system cursor here, not the current module as in LoadString.
    if (!module) return LoadSystemCursor(int(id));
    const PixelImage* img = module->FindCursor(id);
    if (!img) return 0;
    std::lock_guard<std::mutex> lock(M().mu);
    return HandleFor(M().cursors, img);
}

HICON LoadIcon(HINSTANCE module, UINT id) {
    if (!module) {
        return (id >= IDI_APPLICATION && id <= IDI_ASTERISK) ? HICON(id) : 0;
    }
    const PixelImage* img = module->FindIcon(id);
    if (!img) return 0;
    std::lock_guard<std::mutex> lock(M().mu);
    return HandleFor(M().icons, img);
}

// Cursors and icons are numbered in separate lists, so 0x100000 can be a cursor and also an
// unrelated icon.
const PixelImage* GetCursorImage(HCURSOR cursor) {
    std::lock_guard<std::mutex> lock(M().mu);
    return ImageFor(M().cursors, cursor);
}

const PixelImage* GetIconImage(HICON icon) {
    std::lock_guard<std::mutex> lock(M().mu);
    return ImageFor(M().icons, icon);
}

}  // namespace ui
