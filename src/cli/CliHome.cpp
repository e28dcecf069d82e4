#include "CliHome.h"

#include <filesystem>

#include "AppSession.h"
#include "LanguageFiles.h"
#include "ProgramSettings.h"
#include "ShellFiles.h"

#ifndef VELMORA_DATA_DIR
#define VELMORA_DATA_DIR ""
#endif

namespace velmora {

const std::string_view kCliFallbackTexts =
    "[MSG_MUSTNOT_DEL_THUMBNAIL]=<%1%> is a thumbnail and is not deleted. Thumbnails are deleted together "
    "with their photo.|$$\n"
    "[MSG_MUSTNOT_DEL_ORIGPHOT]=<%1%> is the original of a scaled photo and is not deleted. Originals are "
    "deleted together with their photo.|$$\n"
    "[MSG_MUSTNOT_REN_THUMBNAIL]=Thumbnails are named after their photo and cannot be renamed.|$$\n"
    "[MSG_DELETE_MAPIMG_ASWELL]=The map calibration has been deleted.\\nDelete its map image <%1%> as "
    "well?|$$\n"
    "[MSG_TIMESLOTS_DONOTMATCH]=The times of the GPS data all lie before the first photo: they cannot be "
    "correlated.|$$\n"
    "[MSG_SEVERALMAPPARTS]=At this scale the map part needs <%1%> pages across and <%2%> pages down, <%3%> "
    "pages in all. Print them?|$$\n"
    "[MSG_PRINT_NORESOLUTION]=This map has no known resolution (a generated map that was not stored, or a map "
    "of the whole earth), so it cannot be printed to scale.\\nPrint it fitted to one page instead?|$$\n"
    "[MSG_PRINT_BADSCALE]=The scale 1:<%1%> cannot be printed. Enter a scale above 0.|$$\n"
    "[MSG_PRINT_NOROOM]=The page has no room for the map: the margins, the title, sub-title and footnote areas "
    "or the overlap leave no map area. Make them smaller.|$$\n"
    "[MSG_PRINT_EMPTYPART]=The part of the map to print lies outside the map image. Move the map into the view "
    "or print the entire map.|$$\n";

namespace {

// The installed layout puts share/velmora beside the program's bin folder.
std::string ProgramDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

TCliHome::TCliHome() : dir_(HomeDirectory()) {
    PrepareHomeDirectory(store_, dir_, SupportFilesSource(ProgramDir(), VELMORA_DATA_DIR));
    // The built-in texts follow the file's records, so that the file's win and
    // the built-in ones fill in what a damaged or edited file lacks.
    std::string texts;
    try {
        texts = ReadWholeFile(dir_ + LanguageFileName(TBabelfish2000::lcEnglish));
    } catch (const std::exception&) {
    }
    // Text behind the file's last terminator is no record and must not run
    // into the first built-in one.
    const size_t end = texts.rfind("|$$");
    texts.resize(end == std::string::npos ? 0 : end + 3);
    bf_.LoadTranslations(texts + "\n" + std::string(kCliFallbackTexts));
}

TStateFlagNames TCliHome::FlagNames(TGeoDB& db) {
    TProgramOptions options;
    SetDefaultStateFlagNames(options, [this](std::string_view key) { return bf_.Translate(key); });
    TStateFlagNames names = options.StateFlagNames;
    LoadFlagNamesFromDatabase(db, names);
    return names;
}

}  // namespace velmora
