#pragma once
// The photo viewer of the photo album page: two panes side by side in
// comparison mode ("BF_Compare Photos"), one at full width otherwise; a
// scale bar in percent with its label, "1:1" and "BF_Fit" setting the scale
// of both panes; the rotate buttons, shown outside comparison mode and
// enabled while the first pane shows a photo. One pane is the active one:
// a press, a focus or the comparison switch make it so, and the album shows
// chosen photos there.
//
// Keys in a pane: arrows pan, "+" and "-" zoom by one wheel step, "1" shows
// 1:1, "0" fits, "C" switches comparison, "R" and "L" turn the photo
// clockwise and counter-clockwise, Return shows its position on the map,
// the menu key opens the pane's pop-up.
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "TPhotoPane.h"

class QCheckBox;
class QLabel;
class QSlider;
class QToolButton;

namespace velmora {

class TPhotoViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanes = 2;

    explicit TPhotoViewer(QWidget* parent = nullptr);

    TPhotoPane& Pane(int pane) { return *panes_[Index(pane)]; }
    int ActivePane() const { return active_; }
    void SetActivePane(int pane);

    // Leaving comparison makes the first pane the active one.
    void SetCompare(bool on);
    bool Compare() const;

    // Shows `bytes` in `pane` with its caption; `entry` is the database
    // entry it came from (0: none).
    void ShowPhoto(int pane, TPhotoPane::TBytes bytes, const std::string& name, const QString& caption, int entry,
                   const QImage& standIn = {});
    void ClearPane(int pane);
    void ClearAll();
    int Entry(int pane) const { return entries_[Index(pane)]; }
    // The pane showing `entry`, or -1.
    int PaneOf(int entry) const;
    QString Caption(int pane) const;
    void SetCaption(int pane, const QString& caption);

    // Scale of both panes in percent, or both fitted.
    void SetScale(int percent);
    void SetFit();
    // The scale the active pane shows, in percent.
    int ShownScale() const;

    // The marks of the panes in comparison mode, translated by the caller.
    void SetStateTexts(const QString& active, const QString& inactive);

    std::function<void(bool clockwise)> OnRotate;
    std::function<void(int pane)> OnPaneDoubleClick;
    std::function<void(int pane, QPoint global)> OnPaneMenu;
    std::function<void(int pane)> OnActivePaneChanged;
    // The help button ("BF_Help").
    std::function<void()> OnHelp;

private:
    static size_t Index(int pane) { return pane == 1 ? 1 : 0; }
    void ConnectPane(int pane);
    bool PaneKey(int pane, int key, Qt::KeyboardModifiers modifiers);
    void Wheel(int pane, double steps, QPointF at);
    void ShowState();
    void ShowScale();

    QCheckBox* compare_ = nullptr;
    QToolButton* rotateCcw_ = nullptr;
    QToolButton* rotateCw_ = nullptr;
    QSlider* scaleBar_ = nullptr;
    QLabel* scaleLabel_ = nullptr;
    std::array<TPhotoPane*, kPanes> panes_{};
    std::array<QLabel*, kPanes> captions_{};
    std::array<QLabel*, kPanes> states_{};
    std::array<QWidget*, kPanes> columns_{};
    std::array<int, kPanes> entries_{};
    int active_ = 0;
    bool settingScale_ = false;
    QString activeText_ = "active", inactiveText_ = "inactive";
};

}  // namespace velmora
