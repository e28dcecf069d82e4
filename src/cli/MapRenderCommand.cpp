/*
 * Parses the --clip rectangle of "maps render" and builds the command's help entry, whose runner
 * is RunMapRender. The rectangle is only checked for its form and signs here, not against the
 * image.
 */
#include "MapRenderCommand.h"

#include "CliDatabase.h"

namespace velmora {

// Reads X,Y,W,H into v in that order. An empty list from CommaFields, or any field that ParseInt32
// rejects, gives the form error; the sign check follows. "10,20,300,200" gives {10,20,300,200}.
// "10,20,0,5" is refused because the width is 0, and "-1,0,5,5" because X is below 0.
std::array<int32_t, 4> ParseImageRect(const std::string& text, const std::string& option) {
    std::array<int32_t, 4> v{};
    const std::vector<std::string> fields = CommaFields(text, 4);
    for (size_t i = 0; i < 4; ++i)
        if (fields.empty() || !ParseInt32(fields[i], v[i]))
            throw ECliUsage("--" + option + " must be X,Y,W,H: four whole numbers separated by commas");
    if (v[0] < 0 || v[1] < 0 || v[2] <= 0 || v[3] <= 0)
        throw ECliUsage("--" + option + " needs X and Y from 0 and a width and height above 0");
    return v;
}

TCliCommand MapRenderCommand() {
    return {"render",
            {"DB", "NAME", "OUT.png"},
            {{"scale", "S"}, {"graticule", "DEG"}, {"photos", ""}, {"clip", "X,Y,W,H"}, {"landmarks", "NAME"}},
            "paint a stored map into a PNG picture",
            "S is picture pixels per map image pixel (1 by default, above 0, at most 10).\n"
            "--clip paints only that part of the map image, in image pixels: left, top,\n"
            "width and height, inside the image. --graticule draws and labels a meridian\n"
            "and a parallel every DEG degrees (above 0, at most 60). --photos marks the\n"
            "photos of the database that lie on the map. Prints \"picture:\", \"width:\",\n"
            "\"height:\" and, with --photos, \"photos marked:\" (marks inside the picture).\n"
            "--landmarks draws every landmark of the set (position-data entry) NAME with\n"
            "the symbols of the home directory and prints \"landmarks drawn: N of M\".\n"
            "Needs no display. Not available in a build without Qt.\n",
            RunMapRender};
}

}  // namespace velmora
