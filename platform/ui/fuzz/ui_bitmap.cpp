// The bitmap readers over damaged input: a whole .bmp file from bytes and from a path, and a
// packed DIB (as resources and the clipboard hold them). A bitmap that was read is packed and
// encoded again and its 3-D colours mapped, which walks every pixel the reader produced.
#include <base/file.h>
#include <fuzz_base/program_folder.h>
#include <ui/bitmap_io.h>
#include <ui/gdi.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

const std::string& BitmapPath() {
    static const std::string path = fuzz_base::ProgramFolder() + "fuzz.bmp";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    ui::HBITMAP bitmap = 0;
    switch (data[0] % 3) {
        case 0:
            bitmap = ui::DecodeBitmapFile(bytes, &error);
            break;
        case 1:
            bitmap = ui::CreateBitmapFromPackedDib(bytes, &error);
            break;
        case 2:
            if (!base::AtomicReplaceFile(BitmapPath(), bytes)) return 0;
            bitmap = ui::LoadBitmapFile(BitmapPath(), &error);
            break;
    }
    if (bitmap == 0) return 0;
    (void)ui::PackDib(bitmap, (data[0] & 8) ? 24 : 32);
    (void)ui::EncodeBitmapFile(bitmap, (data[0] & 16) ? 24 : 32);
    ui::MapBitmap3DColors(bitmap);
    ui::DeleteObject(bitmap);
    return 0;
}
