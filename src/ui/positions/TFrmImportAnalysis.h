#pragma once
// The simple-filter dialog: the settings of a simple import filter beside a
// sample line, with a live preview of the fields the line splits into and
// the values the filter makes of them. Filters are opened from and saved to
// the open database as import filter entries (kind 5).
#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "EntrySelection.h"
#include "Prompt.h"
#include "SimpleFilter.h"
#include "TBabelfish2000.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace velmora {

class TGeoDB;

inline constexpr const char* kImportAnalysisHelpTopic = "importdata_simple.htm";

struct TImportAnalysisHooks {
    // A filter entry was saved (the database view may show it).
    std::function<void()> OnSaved = {};
    std::function<void(const std::string& topic)> OnHelp = {};
};

class TFrmImportAnalysis : public QDialog {
    Q_OBJECT
public:
    // Everything must outlive the dialog.
    TFrmImportAnalysis(TBabelfish2000& bf, IPrompt& prompt, ISelectPrompt& select, TGeoDB& db,
                       TImportAnalysisHooks hooks = {}, QWidget* parent = nullptr);

    // The filter the controls describe; Name is the entry it came from or
    // was last saved as.
    TSimpleFilter Filter() const;
    // Shows `filter` as the unchanged state.
    void SetFilter(const TSimpleFilter& filter);
    // Whether the settings differ from the last opened or saved filter.
    bool Modified() const;
    void SetSampleLine(const std::string& line);

    // Opens a simple filter entry through the entry chooser; false when
    // nothing was opened (cancelled, none there, a script filter).
    bool SBOpenClick();
    // Saves the settings through the entry name dialog; false when nothing
    // was saved.
    bool SBSaveClick();
    // Leaving: asks MSG_IMPORTANALCHANGED while changes are not saved.
    void reject() override;

    QLineEdit* SampleEdit() const { return sample_; }
    QLabel* SampleView() const { return sampleView_; }
    QTableWidget* FieldGrid() const { return fieldGrid_; }
    QTableWidget* ValueGrid() const { return valueGrid_; }
    QLabel* LineState() const { return lineState_; }

private:
    void UpdatePreview();
    void SeparatorChosen(int item);
    void SeparatorEdited();
    // After MSG_IMPORTANALCHANGED: true when the caller may go on (saved or
    // changes given up).
    bool ChangesSettled();
    std::string T(const char* key, const std::vector<std::string>& params = {}) const;
    template <class F>
    bool Guarded(F&& action);

    TBabelfish2000& bf_;
    IPrompt& prompt_;
    ISelectPrompt& select_;
    TGeoDB& db_;
    TImportAnalysisHooks hooks_;
    std::string name_;
    std::string saved_;  // text form of the unchanged settings
    bool loading_ = false;

    QLineEdit* sample_;
    QLabel* sampleView_;
    QSpinBox* skip_;
    QComboBox* separatorChoice_;
    QLineEdit* separator_;
    std::array<QComboBox*, 6> columns_{};
    QComboBox* conversion_;
    QComboBox* dateFmt_;
    QComboBox* timeFmt_;
    QLineEdit* startTrig_;
    QLineEdit* stopTrig_;
    QTableWidget* fieldGrid_;
    QTableWidget* valueGrid_;
    QLabel* triggers_;
    QLabel* lineState_;
    QLabel* filterName_;
};

}  // namespace velmora
