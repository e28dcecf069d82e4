#pragma once
// The metadata commands of the main window: the metadata dialog (grid menu,
// double click on a grid row or on a slide of either strip), XML photo data,
// the author of many photos, payloads replaced from newer files (one entry
// or many) and the list of entry names.
#include <functional>
#include <string>

#include "FeatureController.h"

class QDialog;

namespace velmora {

struct TMetadataDialogContext;

class TMetadataController : public TFeatureController {
public:
    explicit TMetadataController(TFrmMain& main);
    void Connect();

    // The metadata dialog for `entry`; afterwards the views, strips and map
    // follow what it changed. Whether the entry was changed.
    bool EditMetadata(int entry);

    void PopmenEditMetaData1Click();
    void MenXMLPhotoDataClick();
    void MenSetAuthorMultiClick();
    void UpdateDocument1Click();
    void MenUpdateMultipleFilesClick();
    void MenCreateListofDataClick();
    void ImportMetaDataFromWebClick();

    // Replaces the dialog's exec() in tests.
    std::function<int(QDialog&)> RunDialog;

private:
    // The web service's password, asked in its window and kept for the run
    // only: it is never written to the settings.
    std::string webPassword_;

    TMetadataDialogContext DialogContext();
    // After entries changed: thumbnails (when `photos` changed), view, map.
    void AfterChange(bool photos);
};

}  // namespace velmora
