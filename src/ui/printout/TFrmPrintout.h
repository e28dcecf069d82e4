#pragma once
// The print setup window: title, sub-title and footnote, orientation, the
// part of the map, the scale, the page layout in millimetres, the overlap
// and page numbers; the parameters loaded from and saved to ".vlmprt"
// files. It keeps its fields for the whole run; printing leaves it open.
#include <QDialog>
#include <functional>
#include <string>

#include "PrintParams.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace velmora {

class IPrompt;
class TBabelfish2000;

inline constexpr const char* kPrintoutHelpTopic = "_printmap.htm";

class TFrmPrintout : public QDialog {
public:
    TFrmPrintout(TBabelfish2000& bf, IPrompt& prompt, QWidget* parent = nullptr);

    TPrintParams Params() const;
    void SetParams(const TPrintParams& params);

    // "OK, print the map": the window stays open.
    std::function<void()> OnPrint;
    std::function<void(const std::string& topic)> OnHelp;

    // The file dialogs through the prompt; a file that cannot be read
    // gives the file's defaults, saving reports where it wrote.
    void LoadClick();
    void SaveClick();

private:
    QGroupBox* RadioGroup(const char* name, const char* caption, std::initializer_list<const char*> items,
                          QButtonGroup*& group, int columns = 1);
    QSpinBox* Number(const char* name, int max);

    TBabelfish2000& bf_;
    IPrompt& prompt_;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* subTitle_ = nullptr;
    QPlainTextEdit* footer_ = nullptr;
    QButtonGroup* orientation_ = nullptr;
    QButtonGroup* range_ = nullptr;
    QButtonGroup* scale_ = nullptr;
    QSpinBox* custScale_ = nullptr;
    QSpinBox* titSpace_ = nullptr;
    QSpinBox* subTitSpace_ = nullptr;
    QSpinBox* sideMargin_ = nullptr;
    QSpinBox* footerSpace_ = nullptr;
    QSpinBox* titleTop_ = nullptr;
    QSpinBox* overlap_ = nullptr;
    QCheckBox* pageNumbers_ = nullptr;
};

}  // namespace velmora
