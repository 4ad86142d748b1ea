#include "chart/page_source.h"

#include "base/archive.h"

void SerializeSource(base::Archive& ar, StockSourceItem& source) {
    if (ar.IsStoring()) {
        ar.Write(&source, sizeof source);
        return;
    }
    StockSourceItem read;
    if (ar.Read(&read, sizeof read) != sizeof read)
        throw base::ArchiveException(base::kArchiveEndOfFile);
    source = read;
}
