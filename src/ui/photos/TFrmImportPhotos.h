#pragma once
// The photo import dialog: the chosen files with the names they will bear,
// the scaling and naming options and whether the photos' own metadata is
// taken. The names follow every option change.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "PhotoImportList.h"
#include "Prompt.h"
#include "TBabelfish2000.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace velmora {

class TFrmImportPhotos : public QDialog {
    Q_OBJECT
public:
    // `startDir`: where the file dialog starts (LastPhotoDir).
    TFrmImportPhotos(TBabelfish2000& bf, IPrompt& prompt, std::string startDir, QWidget* parent = nullptr);

    // SButAddFilesClick: asks for more files; false when none were chosen.
    bool SButAddFilesClick();
    void AddFiles(const std::vector<std::string>& files);
    // PopMenRemoveSelectedFiles1Click.
    void PopMenRemoveSelectedFiles1Click();

    const std::vector<TImportRow>& Rows() const { return rows_; }
    TImportOptions Options() const;
    void SetOptions(const TImportOptions& options);
    QTableWidget* Grid() const { return grid_; }

    std::function<void(const std::string& topic)> OnHelp;

private:
    void Recompute();
    void ShowRows();
    void Preview(int row);

    TBabelfish2000& bf_;
    IPrompt& prompt_;
    std::string startDir_;
    std::vector<TImportRow> rows_;
    QTableWidget* grid_;
    QButtonGroup* scaling_;
    QComboBox* pixelSize_;
    QButtonGroup* naming_;
    QLineEdit* prefix_;
    QSpinBox* counter_;
    QCheckBox* readMetadata_;
    bool loading_ = false;
};

}  // namespace velmora
