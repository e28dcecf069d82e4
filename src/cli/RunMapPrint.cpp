/*
 * Implements "maps print". It checks the options and the output file before opening the database,
 * then loads the stored map picture and, when asked, a landmark set. It reads the map name before
 * clearing the database name. It then sets up an A4 PDF at 300 dpi, lets the user settle a print
 * plan and confirm the page count through a prompt on err, prints the pages and reports the plan.
 */
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <filesystem>

#include "CliDatabase.h"
#include "CliHome.h"
#include "CliPrompt.h"
#include "KVL_GeoDB.h"
#include "LandmarkLayer.h"
#include "MapCommands.h"
#include "MapPrintCommand.h"
#include "MapRenderCommand.h"
#include "OffscreenGui.h"
#include "PrintMap.h"
#include "StoredMapSource.h"

namespace velmora {
namespace {

constexpr int kCliPrintDpi = 300;

TPrintParams ParsePrintOptions(const TCliArgs& a) {
    TPrintParams params;
    // --params loads a parameter file first; --scale below then overrides its scale.
    if (const auto file = a.Option("params")) {
        if (!std::filesystem::is_regular_file(*file))
            throw ECliFailure("parameter file " + Quoted(*file) + " does not exist");
        params = LoadPrintParams(*file);
    }
    if (const auto text = a.Option("scale")) {
        int32_t scale = 0;
        // Accepts 1 to kMaxCustomPrintScale; a valid value switches the parameters to the custom
        // scale and stores the number in CustPrtScale.
        if (!ParseInt32(*text, scale) || scale <= 0 || scale > kMaxCustomPrintScale)
            throw ECliUsage("--scale must be a whole number above 0 and at most " +
                            std::to_string(kMaxCustomPrintScale));
        params.PrintScale = kCustomPrintScale;
        params.CustPrtScale = scale;
    }
    return params;
}

std::string ScaleText(const TPrintPlan& plan) {
    // Example: a plan with Scale 25000 that is not fitted prints as "1:25000".
    return plan.Fitted ? "fitted to the page" : "1:" + std::to_string(plan.Scale);
}

}  // namespace

int RunMapPrint(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& name = a.Positionals[1];
    const auto file = a.Option("pdf");
    if (!file) throw ECliUsage("--pdf OUT.pdf is required");
    const TPrintParams params = ParsePrintOptions(a);
    std::optional<std::array<int32_t, 4>> region;
    if (const auto text = a.Option("region")) region = ParseImageRect(*text, "region");
    CheckOutputFile(*file);
    RefuseDatabaseFile(db, *file);
    TGeoDB geo;
    OpenExisting(db, geo);
    const TOffscreenGui gui;
    TRenderMap map;
    const int n = LoadStoredMapPicture(geo, name, map);
    std::shared_ptr<TLandmarkTable> landmarks;
    if (const auto set = a.Option("landmarks")) landmarks = LoadLandmarkSet(geo, *set);
    const std::string mapName = geo.GetEntry(n).Name;
    geo.SetDBName("");

    // Without --region the whole map image is printed.
    TImageRect source{0, 0, map.Image.width(), map.Image.height()};
    if (region) {
        // The four region values are left, top, width and height; for example 10,20,300,200 gives
        // right 310 and bottom 220. Only the right and bottom edges are checked against the image
        // size.
        source = {(*region)[0], (*region)[1], (*region)[0] + (*region)[2], (*region)[1] + (*region)[3]};
        if (source.Right > map.Image.width() || source.Bottom > map.Image.height())
            throw ECliFailure("the region does not lie inside the map image of " +
                              std::to_string(map.Image.width()) + " x " + std::to_string(map.Image.height()) +
                              " pixels");
    }
    // The file is written only once the painter begins, after the questions.
    QPdfWriter writer(QString::fromStdString(*file));
    writer.setResolution(kCliPrintDpi);
    writer.setCreator("Velmora");
    writer.setTitle(QString::fromStdString(params.Title));
    // Orientation 1 gives landscape, any other value portrait; the margins are zero.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     params.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    TCliHome home;
    TCliPrompt prompt(err, CliMessagePrefix("maps print"));
    const TPrinterGeometry g = PrinterGeometry(writer);
    // --fit is passed on to the plan dialogue; a missing plan means that the user or the page
    // layout left nothing to print.
    const auto plan = AskPrintPlan(prompt, home.Bf(), params, source, map.Image.width(), map.Image.height(),
                                   map.Calibration.Data().Resolution, g, a.Flag("fit"));
    if (!plan)
        throw ECliFailure("nothing printed" +
                          std::string(a.Flag("fit") ? "" : " (--fit fits the map to one page)"));
    // --pages-ok skips the confirmation; a refusal stops the command before any page is printed.
    if (!a.Flag("pages-ok") && !ConfirmPrintPages(prompt, home.Bf(), *plan))
        throw ECliFailure("nothing printed: the printout needs " + std::to_string(plan->Pages()) +
                          " pages; --pages-ok prints them");
    const TPrintMapSource printSource{map.Image, map.Calibration, landmarks.get(), {}, mapName};
    TPrintoutResult result;
    try {
        result = PrintMapPages(writer, params, *plan, printSource);
    } catch (const EKVLGeoMapError&) {
        throw ECliFailure("cannot write " + Quoted(*file));
    }
    out << "pdf: " << *file << "\n"
        << "scale: " << ScaleText(*plan) << "\n"
        << "pages: " << plan->Across << " x " << plan->Down << " = " << plan->Pages() << "\n"
        << "map part: " << plan->Source.Left << "," << plan->Source.Top << "," << plan->Source.Width() << ","
        << plan->Source.Height() << "\n";
    // The landmark counts are printed only when a set was loaded, and the printed count can be
    // compared with the size of the set.
    if (landmarks)
        out << "landmark symbols printed: " << result.LandmarksDrawn << "\n"
            << "landmarks in the set: " << landmarks->Count() << "\n";
    return kExitOk;
}

}  // namespace velmora
