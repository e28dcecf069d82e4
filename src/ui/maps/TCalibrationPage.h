#pragma once
// The calibration page of the map page's side panel: the procedure's
// commands, the instruction line, the calibration point list with its
// quality figures and context commands. It shows the state the window's
// TCalibrationProcedure holds and reports what the user did; the window
// does the work.
#include <QWidget>
#include <functional>

#include "CalibrationProcedure.h"
#include "ViewSettings.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;

namespace velmora {

class TBabelfish2000;

inline constexpr int kInstructionBlinkMs = 500;

// What a click on the map does while the page is shown.
enum TCalibPointMode { cptNone, cptAdd, cptRemove, cptMove };

class TCalibrationPage : public QWidget {
    Q_OBJECT
public:
    TCalibrationPage(TBabelfish2000& bf, const TPositionFormat& format, QWidget* parent = nullptr);

    // Enabling and emphasis of the commands and the instruction line.
    void ShowState(const TCalibrationProcedure& procedure);
    // The point list and the quality figures; `highlight` selects a row.
    void ShowPoints(const TCalibration& calibration, int highlight = -1);
    // The model choice for models 1 to 3 (without reporting it).
    void ShowModel(TCalibModel model);
    TCalibModel ChosenModel() const;

    TCalibPointMode PointMode() const;
    // Pops the add, remove and move buttons up.
    void ReleasePointMode();

    // The instruction as shown, and whether it blinks (for tests).
    QString InstructionText() const;
    bool Blinking() const;
    // One step of the blinking (the timer's).
    void Blink();
    int SelectedPoint() const;

    QPushButton* LoadImageButton() const { return loadImage_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* MoveButton() const { return move_; }
    QPushButton* OopsButton() const { return oops_; }
    QPushButton* StoreButton() const { return store_; }
    QPushButton* AbortButton() const { return abort_; }
    QTableWidget* PointList() const { return points_; }
    QMenu* PointMenu() const { return pointMenu_; }
    QString Quality() const;

    std::function<void()> OnLoadImage, OnOops, OnStore, OnAbort;
    // Add, remove or move went down or up.
    std::function<void(TCalibPointMode)> OnPointMode;
    std::function<void(TCalibModel)> OnModel;
    // Double click, "BF_Edit", "BF_Delete" and the web map, by point index.
    std::function<void(int)> OnCentrePoint, OnEditPoint, OnDeletePoint, OnWebMap;

private:
    QPushButton* NewButton(const char* name, const char* caption, bool checkable);
    void ModeToggled(QPushButton* button, bool down);
    void Colours(bool alert);

    TBabelfish2000& bf_;
    const TPositionFormat& format_;
    QPushButton *loadImage_ = nullptr, *add_ = nullptr, *remove_ = nullptr, *move_ = nullptr;
    QPushButton *oops_ = nullptr, *store_ = nullptr, *abort_ = nullptr;
    QComboBox* model_ = nullptr;
    QLabel* instruction_ = nullptr;
    QTableWidget* points_ = nullptr;
    QLabel* quality_ = nullptr;
    QMenu* pointMenu_ = nullptr;
    QTimer* blink_ = nullptr;
    bool blinkAlert_ = false;
    bool releasing_ = false;
};

}  // namespace velmora
