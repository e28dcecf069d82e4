#pragma once
// The data import processor: the review window of the text and NMEA imports.
// The upper list shows the raw lines with their numbers, the lower one the
// converted rows; invalid rows are marked in both. The state and every rule
// live in TImportProcessor (src/positions); this window shows it and passes
// the user's choices on.
#include <QAbstractTableModel>
#include <QDialog>
#include <string>
#include <vector>

#include "ImportProcessor.h"
#include "Prompt.h"
#include "TBabelfish2000.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;

namespace velmora {

class TGeoDB;

// The rows of one of the two lists (raw lines or converted rows).
class TImportRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TKind { rkLines, rkResult };
    TImportRowsModel(TBabelfish2000& bf, const TImportProcessor& processor, TKind kind, QObject* parent = nullptr);
    // The processor changed: everything is shown afresh.
    void Reset();
    // Whether list row `row` (0-based) is marked invalid.
    bool Invalid(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TBabelfish2000& bf_;
    const TImportProcessor& processor_;
    TKind kind_;
};

class TFrmImportText : public QDialog {
    Q_OBJECT
public:
    // `db`: where the import filters are listed from (text mode; may be null
    // in NMEA mode). `workDir` (with a trailing separator): where the script
    // debug file goes.
    TFrmImportText(TBabelfish2000& bf, IPrompt& prompt, TImportMode mode, TGeoDB* db, std::string workDir,
                   QWidget* parent = nullptr);

    // Text mode: the lines of the file `bytes` read from `path`; fills the
    // filter choice. NMEA mode: the lines and the points converted from them.
    // Progress runs to 100 while converting, then 100 to 200 while lines
    // are numbered.
    void Load(const std::string& path, const std::string& bytes);

    // Handlers, also for tests.
    void CBoxImportFiltersChange(int index);
    void SBRemoveDuplicatesClick();
    void CBoxDebugOnClick();
    void NIOSymbolChange(int value);
    void SBErrDownClick();
    void SBOKClick();

    const TImportProcessor& Processor() const { return processor_; }
    // Whether Load() has finished.
    bool Loaded() const { return loaded_; }
    // The rows to store: the converted table without the invalid rows.
    TPosDataTable SavedTable() const;
    // The list row (1-based) both lists show as current; 0 when none.
    int CurrentRow() const;

    QTableView* LinesView() const { return linesView_; }
    QTableView* ResultView() const { return resultView_; }

private:
    void ShowRow(int row);
    void AfterChange();
    void Progress(int value);
    void RunFilter();

    TBabelfish2000& bf_;
    IPrompt& prompt_;
    TGeoDB* db_;
    std::string workDir_;
    TImportProcessor processor_;
    std::vector<TFilterChoice> filters_;
    TImportRowsModel* linesModel_;
    TImportRowsModel* resultModel_;
    QTableView* linesView_;
    QTableView* resultView_;
    QLabel* source_;
    QComboBox* filterBox_;
    QPushButton* duplicates_;
    QCheckBox* debug_;
    QSpinBox* symbol_;
    QPushButton* nextInvalid_;
    QProgressBar* progress_;
    QLabel* status_;
    QPushButton* ok_;
    bool loaded_ = false;
};

}  // namespace velmora
