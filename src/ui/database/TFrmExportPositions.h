#pragma once
// The choice of Export Documents after the folder: whether each exported
// photo's position goes into its file's EXIF GPS tags, into an XMP sidecar
// beside it, or nowhere.
#include <QDialog>
#include <functional>
#include <string>

#include "PhotoPositionExport.h"
#include "TBabelfish2000.h"

class QButtonGroup;

namespace velmora {

class TFrmExportPositions : public QDialog {
    Q_OBJECT
public:
    TFrmExportPositions(TBabelfish2000& bf, TPositionExport initial, QWidget* parent = nullptr);

    TPositionExport Choice() const;
    void SetChoice(TPositionExport mode);

    std::function<void(const std::string& topic)> OnHelp;

private:
    QButtonGroup* choice_;
};

}  // namespace velmora
