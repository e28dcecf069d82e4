/*
 * Declares the "maps print" command for the "maps" group: its two positionals, its options and its
 * help text. The printing itself is done by RunMapPrint.
 */
#include "MapPrintCommand.h"

namespace velmora {

// --pages-ok and --fit carry no value placeholder, unlike the other options. The help text lists
// the printed labels ("pdf:", "scale:", "pages:" and the rest), so a change to what RunMapPrint
// prints needs the same change here.
TCliCommand MapPrintCommand() {
    return {"print",
            {"DB", "NAME"},
            {{"pdf", "OUT.pdf"},
             {"scale", "N"},
             {"params", "FILE.vlmprt"},
             {"landmarks", "NAME"},
             {"region", "X,Y,W,H"},
             {"pages-ok", ""},
             {"fit", ""}},
            "print a stored map to scale over A4 pages into a PDF file",
            "--pdf names the PDF file (required). The layout comes from the print setup's\n"
            "parameter file --params (keys missing there take the file's defaults), else\n"
            "from the print setup window's starting values. --scale N prints at 1:N\n"
            "(a whole number above 0) instead of the layout's scale. --region prints that\n"
            "part of the map image (image pixels: left, top, width, height), else the whole\n"
            "map. --landmarks prints every landmark of the set (position-data entry) NAME.\n"
            "Pages are A4 at 300 dots per inch, without unprintable margins. A printout of\n"
            "several pages is refused unless --pages-ok; a map without resolution cannot\n"
            "be printed to scale and is refused unless --fit, which fits any map to one\n"
            "page. Prints \"pdf:\", \"scale:\", \"pages:\", \"map part:\" and, with --landmarks,\n"
            "\"landmark symbols printed:\" (on all pages) and \"landmarks in the set:\".\n"
            "Needs no display. Not available in a build without Qt.\n",
            RunMapPrint};
}

}  // namespace velmora
