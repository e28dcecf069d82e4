#pragma once
// The photo preview window: one photo, from a database entry or from a
// file, with its caption (or "[" + entry name + "]" when it has none), zoom
// in and out ("+", "-", the wheel around the cursor), "BF_Fit" ("0"), "1:1"
// ("1"), dragging, and printing on one page with the caption above. The
// window is not modal; showing another photo reuses it.
#include <QDialog>
#include <string>

class QLabel;
class QPrinter;

namespace velmora {

class TBabelfish2000;
class TGeoDB;
class TPhotoPane;

class TFrmPhotoPopup : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPhotoPopup(TBabelfish2000& bf, QWidget* parent = nullptr);

    // Entry `n` when its name ends in ".jpg", ".jpeg" or ".bmp" (any case);
    // false (and nothing shown) otherwise.
    bool ShowEntry(TGeoDB& db, int n);
    // A photo file; `caption` empty: the file name. False when it can't be
    // read.
    bool ShowFile(const std::string& path, const std::string& caption = "");

    TPhotoPane& Pane() { return *pane_; }
    QString CaptionText() const;
    // Prints the photo, fitted into the page under its caption.
    void PrintTo(QPrinter& printer);

private:
    void Show(std::shared_ptr<const std::vector<uint8_t>> bytes, const std::string& name, const std::string& caption);
    void Print();
    void ShowScale();

    TBabelfish2000& bf_;
    TPhotoPane* pane_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* scale_ = nullptr;
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
    std::string name_;
};

// Whether a preview can show an entry of this name: ".jpg", ".jpeg" or
// ".bmp", compared in lower case.
bool PreviewableName(const std::string& name);

// The window's one instance below `parent`, made on first use.
TFrmPhotoPopup& PhotoPopupOf(TBabelfish2000& bf, QWidget* parent);

}  // namespace velmora
