#pragma once
// Landmarks on the map page: the program's symbol repository and current
// symbol, the landmark page, adding, removing and moving landmarks with the
// mouse, highlighting the landmark nearest to the cursor, landmark sets
// saved, loaded, copied from another database and shown from position data,
// and the symbol dialog.
#include <QColor>
#include <functional>
#include <optional>
#include <string>

#include "Calibration.h"
#include "FeatureController.h"
#include "PosDataTable.h"
#include "TLandmarkPage.h"
#include "TSymbolRepository.h"

class QAction;
class QMouseEvent;

namespace velmora {

class TFrmSymbols;
class TFrmLMVisibility;
class TGeoMap;
class TMapPage;

class TLandmarkController : public TFeatureController {
public:
    explicit TLandmarkController(TFrmMain& main);
    void Connect();

    TLandmarkPage& Page() { return *page_; }
    TSymbolRepository& Symbols() { return symbols_; }
    int CurrentSymbol() const { return currentSymbol_; }
    // The set's name as shown, "-" for none.
    const std::string& SetName() const { return setName_; }
    // The position data the shown set came from.
    const TPosDataTable& Grid() const { return grid_; }

    // ---- the frame's moments
    // Reads "vlm_symbols.cfg" of the home directory; tells when it cannot.
    void LoadSymbolRepository();
    // The page shows in expert mode only; the highlight colours follow the
    // settings.
    void ApplyUserMode();
    // The demo database shows its landmark set on the map page.
    void DatabaseOpened();
    void DatabaseClosed();

    // ---- commands
    // Setup > Symbols; from the page's "..." the accepted choice also
    // becomes the current symbol and every landmark takes its symbol's look.
    void MenSymbolsClick(bool chooseCurrent = false);
    void SaveLandmarksClick();
    // The selector over the position-data entries, then LoadLandmarkSet.
    void LoadLandmarksClick();
    void LoadLandmarkSet(int entry);
    // The database grid's "Display Data on Map" for entry `entry`.
    void DisplayDataOnMap(int entry);
    void LandmarksFromOtherDBClick();
    void VisibilityClick();
    void DeleteAllClick();
    void EditClick();
    void CopyHighlightedPosition();
    void SetLimit(int limit);
    void SetHighlighting(bool on);
    void SetHighlightColours(const QColor& line, const QColor& fill);

    // ---- the mouse over the map (screen pixels; also for tests)
    void AddLandmarkAt(TPixel screen);
    void RemoveLandmarkAt(TPixel screen);
    void BeginMove(TPixel screen);
    void MoveTo(TPixel screen);
    void HighlightNearest(TPixel screen);
    // The status line of the highlighted landmark.
    QString HighlightStatus() const;

    // Dialog seams for tests: true when accepted.
    std::function<bool(TFrmSymbols&)> RunSymbolDialog;
    std::function<bool(TFrmLMVisibility&)> RunVisibilityDialog;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMapPage& MapPage();
    TGeoMap& Map();
    bool PositionAt(TPixel screen, double& lat, double& lon);
    void MouseCommand(TLandmarkMouse command);
    void ShowLandmarks(const std::vector<TLandMark>& landmarks, const std::string& setName);
    void ClearSet();
    // The table of position-data entry `entry`; tells why when there is none.
    std::optional<TPosDataTable> ReadSet(int entry);
    void ShowHighlighted();
    void ChooseHighlightColour(bool line);
    std::string PositionText(double value, bool latitude, int decimals, bool numberOnly) const;

    TSymbolRepository symbols_;
    int currentSymbol_ = 1;
    std::string setName_ = "-";
    TPosDataTable grid_;
    TLandmarkPage* page_ = nullptr;
    QAction* copyHighlighted_ = nullptr;
    std::vector<bool> tabsVisible_;  // while a mouse command is held
    int moving_ = 0;                 // the landmark being dragged
};

}  // namespace velmora
