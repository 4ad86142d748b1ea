// The archive's loading side over damaged streams. The first byte picks memory or file mode (and
// the file buffer's size); from then on the stream itself steers which read comes next, so that
// integers, counted strings, counts, raw reads, seeks and objects by class name all meet
// arbitrary bytes. A page file is such a stream: counts, strings and objects by name.
#include <base/archive.h>
#include <base/file.h>
#include <base/path.h>
#include <base/runtime_class.h>
#include <fuzz_base/program_folder.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A serialisable class as page files hold them: a counted list of words, a name and, nested,
// another object (nesting bounded here: the stream could nest without end).
class FuzzFigure : public base::Object {
    BASE_RUNTIME_CLASS(FuzzFigure, base::Object, 1)

  public:
    void Serialize(base::Archive& ar) override {
        const uint32_t n = ar.ReadCount(4);
        words.resize(n);
        for (uint32_t& w : words) ar >> w;
        ar >> name;
        bool nested = false;
        ar >> nested;
        if (nested && depth_ < 8) {
            ++depth_;
            struct Leave {
                ~Leave() { --depth_; }
            } leave;
            child = base::ReadObject<base::Object>(ar);
        }
    }
    std::vector<uint32_t> words;
    std::string name;
    std::unique_ptr<base::Object> child;

  private:
    static inline int depth_ = 0;
};

void Steer(base::Archive& ar) {
    uint8_t op = 0;
    for (int step = 0; step < 256 && ar.BytesLeft() > 0; ++step) {
        ar >> op;
        switch (op % 12) {
            case 0: {
                int8_t v;
                ar >> v;
                break;
            }
            case 1: {
                uint16_t v;
                ar >> v;
                break;
            }
            case 2: {
                int32_t v;
                ar >> v;
                break;
            }
            case 3: {
                int64_t v;
                ar >> v;
                break;
            }
            case 4: {
                double v;
                ar >> v;
                float f;
                ar >> f;
                break;
            }
            case 5: {
                std::string s;
                ar >> s;
                break;
            }
            case 6: {
                (void)ar.ReadCount(op / 12);
                break;
            }
            case 7: {
                (void)base::ReadObject<FuzzFigure>(ar);
                break;
            }
            case 8: {
                (void)base::ReadObject<base::Object>(ar);
                break;
            }
            case 9: {
                char buf[64];
                (void)ar.Read(buf, op / 12 % sizeof buf);
                break;
            }
            case 10: {
                uint32_t count = 0;
                ar >> count;
                ar.CheckCount(count, op / 12 + 1);
                break;
            }
            case 11: {
                uint16_t back = 0;
                ar >> back;
                const int64_t to = ar.GetPosition() - back;
                if (to >= 0) ar.Seek(to);
                break;
            }
        }
    }
}

void Load(base::Archive& ar) {
    try {
        Steer(ar);
    } catch (const base::ArchiveException&) {
    } catch (const base::FileException&) {
    }
}

const std::string& StreamPath() {
    static const std::string path = fuzz_base::ProgramFolder() + "stream.bin";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        base::Archive ar(stream);
        Load(ar);
        return 0;
    }
    // File mode: the buffer refills at arbitrary places (1 to 128 bytes).
    if (!base::AtomicReplaceFile(StreamPath(), stream)) return 0;
    base::File file;
    if (!file.Open(StreamPath(), base::File::modeRead)) return 0;
    {
        base::Archive ar(file, base::Archive::load, 1 + data[0] / 2);
        Load(ar);
    }
    file.Close();
    return 0;
}
