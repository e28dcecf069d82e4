// Fuzz target for the title of a template package's description.html.
//
// Input: any bytes, read as the page. The title is one line of text: no
// control character, no blank at either end, never longer than what was
// read (entities only shrink, but for a code point that takes more bytes
// than its reference).
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "TemplatePackages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using velmora::fuzz::Check;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string title = velmora::DescriptionTitle(input);
    for (char c : title) Check(static_cast<unsigned char>(c) >= 0x20, "control character in a title");
    if (!title.empty()) {
        Check(title.front() != ' ' && title.back() != ' ', "blank at an end of a title");
    }
    Check(title.size() <= input.size() * 2, "title longer than the page allows");
    return 0;
}
