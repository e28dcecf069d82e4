#pragma once
// The landmark page of the map's side panel: the current symbol, the mouse
// commands Add, Remove and Move, highlighting with the highlighted
// landmark's fields, the display limit, and the set commands (visibility,
// delete all, save, load, edit). It only shows and reports; the landmark
// controller acts.
#include <QColor>
#include <QWidget>
#include <functional>
#include <string>

#include "Landmarks.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace velmora {

inline constexpr const char* kLandmarksHelpTopic = "_landmarks.htm";

// The mouse command held down on the page.
enum TLandmarkMouse { lmNone, lmAdd, lmRemove, lmMove };

// The display limits offered, "- - -" last (no limit).
inline constexpr int kLandmarkLimits[] = {5000, 10000, 20000, 50000, 100000, 2000000000};

class TLandmarkPage : public QWidget {
    Q_OBJECT
public:
    explicit TLandmarkPage(QWidget* parent = nullptr);

    void ShowSymbol(const TLMSymbol& symbol);
    const QImage& SymbolImage() const { return symbolImage_; }
    TLandmarkMouse MouseCommand() const { return mouse_; }
    // Pops the mouse command buttons up (reports lmNone when one was down).
    void ReleaseMouseCommand();
    void SetMouseCommand(TLandmarkMouse command);
    bool Highlighting() const;
    void SetHighlighting(bool on);
    void SetHighlightColours(const QColor& line, const QColor& fill);
    QColor HighlightLine() const { return line_; }
    QColor HighlightFill() const { return fill_; }
    // The highlighted landmark's fields; empty texts clear them.
    void ShowLandmark(const QString& name, const QString& lat, const QString& lon, const QString& altitude,
                      const QString& time);
    // Index into kLandmarkLimits.
    int LimitIndex() const;
    void SetLimitIndex(int index);
    void ShowSetName(const std::string& name);
    QString SetName() const;
    void SetSaveEnabled(bool on);

    std::function<void()> OnChooseSymbol;
    std::function<void(TLandmarkMouse)> OnMouseCommand;
    std::function<void(bool on)> OnHighlight;
    // A colour button was used; `line` tells which.
    std::function<void(bool line)> OnChooseHighlightColour;
    std::function<void(int limit)> OnLimit;
    std::function<void()> OnVisibility, OnDeleteAll, OnSave, OnLoad, OnEdit, OnHelp;

private:
    QPushButton* Button(const char* name, const char* caption, const std::function<void()>* handler);

    QLabel* symbol_;
    QImage symbolImage_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* move_;
    QCheckBox* highlight_;
    QToolButton* lineButton_;
    QToolButton* fillButton_;
    QLabel* name_;
    QLabel* lat_;
    QLabel* long_;
    QLabel* altitude_;
    QLabel* time_;
    QComboBox* limit_;
    QLabel* setName_;
    QPushButton* save_;
    QColor line_, fill_;
    TLandmarkMouse mouse_ = lmNone;
};

}  // namespace velmora
