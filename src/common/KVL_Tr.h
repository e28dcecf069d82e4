#pragma once
// Tr(): the marker of English source texts that are their own translation keys.

namespace velmora {

// Marks an English source text that serves as its own translation key
// ("Publish It"): `bf.Translate(Tr("Publish It"))`. The language-file check
// in the tests collects every Tr("...") of the source tree, with every string
// literal that begins with "MSG_" (message keys) or "BF_" (captions).
constexpr const char* Tr(const char* englishText) {
    return englishText;
}

}  // namespace velmora
