#pragma once
// The slide show editor: the photos of the catalogue on the left, the show's
// slides on the right (drag photos across, drag a slide to move it), the
// preview of the photo clicked last, and the show's settings. The state is
// kept between openings for the whole run; the player plays it as it is.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "SlideList.h"

class QBoxLayout;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace velmora {

class IPrompt;
class TFrmSlideSel;
class ISelectPrompt;
class TBabelfish2000;
class TGeoDB;

// What the editor needs from the rest of the program.
struct TSlideEditorHooks {
    std::function<std::vector<TThumbRecord>()> Catalogue;  // the photo catalogue
    std::function<TStateFlagNames()> FlagNames;
    std::function<void()> Run;                    // opens the player on the editor's state
    std::function<void(int entry)> Saved;         // a show was stored as that entry
    std::function<void(const std::string& topic)> Help;
    std::function<double()> Now;                  // the current date-time (day count)
};

class TFrmSlideShowEdi : public QDialog {
    Q_OBJECT
public:
    TFrmSlideShowEdi(TBabelfish2000& bf, TGeoDB& db, IPrompt& prompt, ISelectPrompt& select, TSlideEditorHooks hooks,
                     QWidget* parent = nullptr);

    const TSlideShow& Show() const { return show_; }
    // The state the player plays and changes (keys S, context menu).
    TSlideShow& State() { return show_; }
    TSlideShowSettings& Settings() { return show_.Settings; }
    const std::string& EntryName() const { return name_; }
    bool Changed() const { return changed_; }

    // Loads slide show entry `n`; false (nothing changed) for any other entry.
    bool LoadEntry(int n);
    // Replaces the slide list (the web album's photos), marking the show changed.
    void SetRows(std::vector<TSlideRow> rows);
    // The available photos again, from the catalogue as it is now.
    void RefreshAvailable();
    // The operations behind drag and drop and the buttons (0-based rows;
    // `at` beyond the last row appends).
    void DropAvailable(const std::vector<int>& availableRows, int at);
    void MoveSlideRow(int from, int to);
    void DeleteSelectedSlides();
    void DeleteAllSlides();
    void AddPickedPhotos();
    // The commands of the buttons.
    void OpenClick();
    bool SaveClick();
    void OkClick();
    void ClearClick();
    void RunClick();

    QTableWidget& AvailableList() { return *available_; }
    QTableWidget& SlideList() { return *slides_; }
    QLabel& Preview() { return *preview_; }
    // Shows the preview of photo entry `entry` (grey without thumbnail).
    void ShowPreview(int entry);

    // The picking dialog's run; replaced in tests.
    std::function<std::vector<TAvailablePhoto>(TFrmSlideSel&)> RunPicker;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildOptions(QBoxLayout& layout);
    void ShowSettings();
    void ReadSettings();
    void ShowSlides();
    void MarkChanged();
    void UpdateButtons();
    void ChooseColour();
    void SlideListMenu(const QPoint& at);

    TBabelfish2000& bf_;
    TGeoDB& db_;
    IPrompt& prompt_;
    ISelectPrompt& select_;
    TSlideEditorHooks hooks_;
    TSlideShow show_;
    std::string name_;
    bool changed_ = false;
    bool showing_ = false;  // settings being put into the controls
    std::vector<TAvailablePhoto> availablePhotos_;

    QTableWidget* available_ = nullptr;
    QTableWidget* slides_ = nullptr;
    QLabel* preview_ = nullptr;
    QSpinBox* delay_ = nullptr;
    QCheckBox* automatic_ = nullptr;
    QCheckBox* loop_ = nullptr;
    QCheckBox* titles_ = nullptr;
    QCheckBox* adjust_ = nullptr;
    QCheckBox* geoMap_ = nullptr;
    QCheckBox* random_ = nullptr;
    QPushButton* colour_ = nullptr;
    QToolButton* run_ = nullptr;
    QToolButton* save_ = nullptr;
    TFrmSlideSel* picker_ = nullptr;
};

}  // namespace velmora
