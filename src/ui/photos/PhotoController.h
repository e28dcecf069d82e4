#pragma once
// The photo commands of the main window: the import with its thumbnails,
// and photo dates from EXIF data or from the files.
#include <string>
#include <vector>

#include "FeatureController.h"
#include "PhotoImport.h"
#include "PhotoImportList.h"

namespace velmora {

class TPhotoController : public TFeatureController {
public:
    explicit TPhotoController(TFrmMain& main);
    void Connect();

    void PhotoImpFilesClick();
    void FromEXIFData1Click();
    void AdjustFileDatesofPhotos1Click();
    // "Rename Multiple Photos...": the chosen photos go to the renaming
    // tool, and the names it returns are checked and applied.
    void MenRenameMultiplePhotosClick();

    // The renaming tool: velmora-rename beside the program (tests put
    // another program here).
    std::string RenameTool;

private:
    // Photo files chosen in a file dialog starting at LastPhotoDir.
    std::vector<std::string> AskPhotoFiles();
    // The closing report: photos imported, thumbnails made, photos left
    // without a thumbnail by name, and where the import stopped.
    // `skipped`: files left out as duplicates.
    void ReportImport(const TPhotoImportReport& report, size_t skipped = 0);
    // What the photos brought of their own metadata, photo by photo.
    std::string OwnMetadataReport(const std::vector<TPhotoBrought>& brought);
    // Shows the files without EXIF date in the "Missing EXIF Data" window.
    void ShowMissingExif(const std::vector<std::string>& files);
    // Shows a list of texts under a heading in a window of its own.
    void ShowTextList(const char* name, const std::string& title, const std::string& text);

    TImportOptions importOptions_;
};

}  // namespace velmora
