#pragma once
// The map extension wizard: a stored map on the left, an adjacent image on
// the right, one tie point in each; the best-correlating shift around the
// tie points places the image, and the combined image with the map's
// calibration is stored as a new map. The arithmetic is in MapExtension.h.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "Calibration.h"
#include "MapExtension.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora {

class IPrompt;
class ISelectPrompt;
class TBabelfish2000;
class TGeoDB;
class TGeoMap;

struct TExtendMapContext {
    TGeoDB& Db;
    TBabelfish2000& Bf;
    IPrompt& Prompt;
    ISelectPrompt& Select;
    std::string WorkDir;  // with a trailing separator
    double CacheMagLimit = 0;
};

inline constexpr int kExtendMapLastStep = 5;

class TFrmExtendMap : public QDialog {
    Q_OBJECT
public:
    TFrmExtendMap(const TExtendMapContext& context, int calEntry, QWidget* parent = nullptr);

    int Step() const { return step_; }
    TGeoMap& MapView() { return *left_; }
    TGeoMap& AddedView() { return *right_; }
    TPixel MapTie() const { return mapTie_; }
    TPixel AddedTie() const { return addedTie_; }
    QString Explanation() const;
    QPushButton* NextButton() const { return next_; }
    QPushButton* BackButton() const { return back_; }

    // ---- commands (also for tests)
    void NextClick();
    void BackClick();
    void AbortClick();
    // The image to add from a file chosen in the file dialog.
    void LoadImageClick();
    void LoadImageFile(const std::string& file);
    // From the clipboard when it holds a picture.
    void PasteImageClick();
    // A click at screen point `screen` of the left (map) or right view in
    // the tie-point step.
    void SetTiePoint(bool inMap, TPixel screen);
    // The last correlation, for tests.
    const TTieCorrelation& Correlation() const { return correlation_; }

    // After the combined map was stored: its calibration entry.
    std::function<void(int calEntry)> OnStored;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowStep();
    void Finish();
    void Combine();
    void DrawTie(TGeoMap& view, QPainter& p, TPixel tie) const;

    TExtendMapContext context_;
    std::string entryName_;
    int step_ = 0;
    TGeoMap* left_ = nullptr;
    TGeoMap* right_ = nullptr;
    QLabel* explanation_ = nullptr;
    QPushButton *loadFile_ = nullptr, *paste_ = nullptr, *back_ = nullptr, *next_ = nullptr, *abort_ = nullptr;
    QProgressBar* progress_ = nullptr;
    TPixel mapTie_{-1, -1}, addedTie_{-1, -1};
    TTieCorrelation correlation_;
};

}  // namespace velmora
