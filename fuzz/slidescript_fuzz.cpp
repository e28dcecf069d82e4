// Fuzz target for slide show scripts read from slide show entries.
//
// Checks what must always hold: reading ends; the delay stays within 0..600;
// writing what was read and reading that again gives the same settings and
// slides, and writing it once more the same bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "DocumentKinds.h"
#include "FuzzCheck.h"
#include "KVL_GeoDB.h"
#include "MemFileSystem.h"
#include "SlideShowScript.h"
#include "TBabelfish2000.h"

namespace {

std::vector<int32_t> Ids(const velmora::TSlideShow& show) {
    std::vector<int32_t> out;
    for (const velmora::TSlideRow& r : show.Rows)
        if (!r.Empty()) out.push_back(r.ItemId);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    using velmora::fuzz::Check;
    static TMemFileSystem fs;
    static TGeoDB db("GeoDB1", fs);
    static TBabelfish2000 bf("Velmora");
    if (!db.IsOpen()) {
        db.SetDBName("/fuzz/slides.kvlgds");
        TEntryFields f;
        f.Tag = btPhoto;
        TMemoryStream s;
        s.Data = {1, 2, 3};
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) db.AddBlobFromStream(name, s, f, TBlobHeader{});
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TSlideShow show;
    ParseSlideShowScript(db, bf, text, show);
    Check(show.Settings.Delay >= 0 && show.Settings.Delay <= kMaxSlideDelay, "delay in range");
    const std::string written = SlideShowScriptText(show);
    TSlideShow again;
    ParseSlideShowScript(db, bf, written, again);
    Check(again.Settings == show.Settings, "written settings read back the same");
    Check(Ids(again) == Ids(show), "written slides read back the same");
    Check(SlideShowScriptText(again) == written, "writing again gives the same bytes");
    return 0;
}
