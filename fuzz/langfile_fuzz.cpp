// Fuzz target for the language-file reader (TBabelfish2000).
//
// The input is a language file. After loading it the target checks what must
// always hold: every key is found, at or before its own place, and normalised;
// lookups and parameter filling of every key and of a few fixed keys return;
// and the recording file of the loaded records loads back to the same keys and
// translations.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "LanguageFiles.h"
#include "TBabelfish2000.h"

namespace {

using velmora::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    velmora::TBabelfish2000 bf("Velmora");
    bf.LoadTranslations(bytes);
    bf.SetLanguageCode(velmora::ReadLanguageCode(bytes, bf.LanguageCode()));
    Check(bf.LanguageCode() >= 1 && bf.LanguageCode() <= 4, "language code in range");
    Check(bf.Keys().size() == bf.Translations().size(), "parallel lists");

    // Parameters taken from the input so that they may hold placeholders too.
    const std::vector<std::string> params = {std::string(bytes.substr(0, 8)), "<%1%>", "<%2%>", "x"};
    for (size_t i = 0; i < bf.Keys().size(); ++i) {
        const std::string& key = bf.Keys()[i];
        Check(velmora::TBabelfish2000::NormaliseKey(key) == key, "keys are normalised");
        const int found = bf.Find(key);
        Check(found >= 0 && size_t(found) <= i && bf.Keys()[size_t(found)] == key, "first match");
        bf.Translate(key, params);
    }
    for (const char* key : {"MSG_HELLO", "$helpfile$", "$dlglanguage$", "Ready", "<%1%>", ""})
        bf.Translate(key, params);

    velmora::TBabelfish2000 again("Velmora");
    again.LoadTranslations(bf.RecordingText());
    Check(again.Keys() == bf.Keys(), "recorded keys load back");
    Check(again.Translations() == bf.Translations(), "recorded translations load back");
    return 0;
}
