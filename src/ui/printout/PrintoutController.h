#pragma once
// Printing the map shown on the map page: the print command on the map
// page's toolbar and in the map's context menu (enabled while a map is
// shown and no calibration runs), the print setup window kept for the
// whole run, the questions before printing, the print preview and the
// print itself through the printer the user chooses there (a PDF file too).
#include <QPointer>
#include <functional>
#include <memory>

#include "FeatureController.h"
#include "PrintLayout.h"

class QAction;
class QPrinter;
class QPrintPreviewDialog;

namespace velmora {

class TFrmPrintout;
class TGeoMap;

class TPrintoutController : public TFeatureController {
public:
    explicit TPrintoutController(TFrmMain& main);
    ~TPrintoutController() override;
    void Connect();

    // The toolbar button and the context menu item: the print setup window.
    void PrintClick();
    // "OK, print the map": the questions, then the preview.
    void PrintMap();
    // Whether the print commands can run now; they are enabled accordingly.
    bool CanPrint();
    void UpdateEnabled();

    TFrmPrintout& Setup();
    // The part of the map image the parameters choose: the view's or all.
    TImageRect SourceRect(const TPrintParams& params);

    // Run the setup window and the preview; empty: modal. Tests drive them.
    std::function<int(TFrmPrintout& dialog)> RunSetup;
    std::function<int(QPrintPreviewDialog& preview)> RunPreview;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TGeoMap& Map();
    // Paints every page of the plan for `printer`'s page as it now is.
    void PaintPages(QPrinter& printer, const TPrintParams& params, TImageRect source, bool fitted);

    QPointer<TFrmPrintout> setup_;
    QAction* toolAction_ = nullptr;
    QAction* menuAction_ = nullptr;
};

}  // namespace velmora
