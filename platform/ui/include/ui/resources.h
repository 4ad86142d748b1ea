// Resources defined in code, per module ("Quotation", "Zelcor", "Linvora", "Korvane"): strings by
// id, pictures (bitmaps, icons, cursors) by id, and typed templates by id (dialog and menu
// templates, accelerators, tool bars: the records are the users' own types).
//
// Modules register their resources at start-up; lookups go to the current resource module, which
// a library switches to its own around its calls (ResourceScope).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "ui/types.h"

namespace ui {

// A picture: top-down rows of 0xAARRGGBB pixels (alpha 0xFF for opaque pictures).
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    Point hotspot;  // cursors

    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    bool IsValid() const {
        return width > 0 && height > 0 && pixels.size() == std::size_t(width) * height;
    }
};

class ResourceModule {
  public:
    explicit ResourceModule(std::string name) : name_(std::move(name)) {}
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    const std::string& GetName() const { return name_; }

    void AddString(UINT id, std::string gbk);
    void AddStrings(std::initializer_list<std::pair<UINT, const char*>> strings);
    // False (and *text empty) when the module has no such string.
    bool LoadString(UINT id, std::string* text) const;

    // Pictures must be valid (IsValid); an invalid one is refused.
    bool AddBitmap(UINT id, PixelImage image);
    bool AddIcon(UINT id, PixelImage image);
    bool AddCursor(UINT id, PixelImage image);
    const PixelImage* FindBitmap(UINT id) const;
    const PixelImage* FindIcon(UINT id) const;
    const PixelImage* FindCursor(UINT id) const;

    template <class T>
    void AddTemplate(UINT id, T value) {
        std::lock_guard<std::mutex> lock(mu_);
        templates_[{std::type_index(typeid(T)), id}] = std::make_shared<const T>(std::move(value));
    }
    template <class T>
    const T* FindTemplate(UINT id) const {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = templates_.find({std::type_index(typeid(T)), id});
        return it == templates_.end() ? nullptr : static_cast<const T*>(it->second.get());
    }

  private:
    bool Add(std::map<UINT, std::unique_ptr<PixelImage>>& m, UINT id, PixelImage image);
    const PixelImage* Find(const std::map<UINT, std::unique_ptr<PixelImage>>& m, UINT id) const;

    std::string name_;
    mutable std::mutex mu_;
    std::map<UINT, std::string> strings_;
    std::map<UINT, std::unique_ptr<PixelImage>> bitmaps_;
    std::map<UINT, std::unique_ptr<PixelImage>> icons_;
    std::map<UINT, std::unique_ptr<PixelImage>> cursors_;
    std::vector<std::unique_ptr<PixelImage>> retired_;  // replaced pictures, still referenced
    std::map<std::pair<std::type_index, UINT>, std::shared_ptr<const void>> templates_;
};
using HINSTANCE = ResourceModule*;

// The module of that name, made on first use; it lives as long as the process.
ResourceModule* GetResourceModule(const std::string& name);
// The current resource module (the first one made until one is set).
HINSTANCE GetResourceHandle();
void SetResourceHandle(HINSTANCE module);
class ResourceScope {
  public:
    explicit ResourceScope(HINSTANCE module) : saved_(GetResourceHandle()) {
        SetResourceHandle(module);
    }
    ~ResourceScope() { SetResourceHandle(saved_); }
    ResourceScope(const ResourceScope&) = delete;
    ResourceScope& operator=(const ResourceScope&) = delete;

  private:
    HINSTANCE saved_;
};

// From the current module (or `module`). False when missing: the caller chooses the fallback.
bool LoadString(UINT id, std::string* text, HINSTANCE module = nullptr);

// Cursor and icon handles. A null module means the system ones (IDC_*, IDI_*); 0 when missing.
HCURSOR LoadCursor(HINSTANCE module, UINT id);
HICON LoadIcon(HINSTANCE module, UINT id);
// The picture of a cursor or icon made from a resource; null for system ones and unknown
// handles.
const PixelImage* GetCursorImage(HCURSOR cursor);
const PixelImage* GetIconImage(HICON icon);

constexpr UINT IDI_APPLICATION = 32512;
constexpr UINT IDI_HAND = 32513;
constexpr UINT IDI_QUESTION = 32514;
constexpr UINT IDI_EXCLAMATION = 32515;
constexpr UINT IDI_ASTERISK = 32516;

}  // namespace ui
