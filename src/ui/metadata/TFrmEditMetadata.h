#pragma once
// The metadata dialog of one entry: name, kind, date and time, state flags,
// the corners and the altitude, and for documents with a BLOB header the
// keywords, caption, comment, source path and author. OK writes through
// WriteMetadata (the payload stays).
#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "MetadataEdit.h"

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QWidget;

namespace velmora {

class IPrompt;
class ISelectPrompt;
class TBabelfish2000;
class TGeoDB;

struct TMetadataDialogContext {
    std::string DefAuthor;
    int FlagDisplayMode = 0;
    std::array<std::string, 32> FlagNames;
    // The state-flag editor for the entry: true and `flags` changed on OK.
    std::function<bool(uint32_t& flags, const std::string& entryName)> EditFlags;
    // The coordinate window for a corner: true and the values changed on OK.
    std::function<bool(double& lat, double& lon, double* altitude)> EditPosition;
    // The clipboard's text.
    std::function<std::string()> ClipboardText;
    // Shows a help page ("BF_&Help" and F1).
    std::function<void(const std::string& topic)> OnHelp;
};

inline constexpr const char* kEditMetadataHelpTopic = "_edit_metadata.htm";
inline constexpr const char* kAuthorNameHelpTopic = "_change_authorname.htm";

class TFrmEditMetadata : public QDialog {
    Q_OBJECT
public:
    TFrmEditMetadata(TBabelfish2000& bf, IPrompt& prompt, ISelectPrompt& select, TGeoDB& db,
                     TMetadataDialogContext context, QWidget* parent = nullptr);

    // Shows entry `n`; false when there is no such entry.
    bool Load(int n);
    // What the fields hold now, as OK would write it.
    TMetadata Edited() const;

    // The buttons' work, for the tests too.
    void DateButtonClick();
    void StateButtonClick();
    // Corner 0 is the lower left (with the altitude), 1 the upper right.
    void PositionButtonClick(int corner);
    void PasteClick(int corner);
    void ClearClick(int corner);
    void CopyTextsClick();
    void KindChanged(int position);

    void accept() override;

private:
    QWidget* CornerRow(int corner);
    void ShowCoordFields(const TCoordFields& fields);
    void ShowDate(double value);
    void ShowFlags(bool edited);

    TBabelfish2000& bf_;
    IPrompt& prompt_;
    ISelectPrompt& select_;
    TGeoDB& db_;
    TMetadataDialogContext context_;
    int entry_ = 0;
    TMetadata loaded_;
    uint32_t flags_ = 0;
    bool dateKnown_ = true;

    QLabel* itemId_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* kind_ = nullptr;
    QDateEdit* date_ = nullptr;
    QTimeEdit* time_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    QLineEdit* state_ = nullptr;
    QWidget* corners_[2] = {};
    QDoubleSpinBox* lat_[2] = {};
    QDoubleSpinBox* lon_[2] = {};
    QDoubleSpinBox* altitude_ = nullptr;
    QLabel* altitudeLabel_ = nullptr;
    QWidget* coordBox_ = nullptr;
    QPlainTextEdit* keywords_ = nullptr;
    QPlainTextEdit* caption_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QLineEdit* source_ = nullptr;
    QLineEdit* author_ = nullptr;
    QPushButton* copyTexts_ = nullptr;
};

}  // namespace velmora
