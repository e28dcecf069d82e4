/*
 * Wires the print command into the map page and carries it from the setup window to the printed
 * pages. Connect adds a toolbar button and a context-menu action that both lead to PrintClick, and
 * keeps their enabled state in step with CanPrint by chaining the map's zoom/pan callback and
 * filtering its paint and context-menu events. PrintClick opens the setup window, which Setup
 * makes once and holds through a guarded pointer; its print button calls PrintMap. PrintMap asks
 * the printout questions through AskPrintout, then opens a print preview whose paintRequested
 * signal calls PaintPages, which plans the pages again for the printer as it then is and paints
 * them behind a cancellable progress dialog.
 */
#include "PrintoutController.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolButton>
#include <cmath>

#include "CalibrationController.h"
#include "MapController.h"
#include "PrintMap.h"
#include "Prompt.h"
#include "QtText.h"
#include "TBabelfish2000.h"
#include "TFrmMain.h"
#include "TFrmPrintout.h"
#include "TGeoMap.h"
#include "TMapPage.h"
#include "TranslateComponent.h"

namespace velmora {

TPrintoutController::TPrintoutController(TFrmMain& main) : TFeatureController(main) {}

TPrintoutController::~TPrintoutController() = default;

// Every call goes through the main window's map page, so the controller keeps no map pointer of
// its own.
TGeoMap& TPrintoutController::Map() {
    return main_.Maps().Page().Map();
}

// The actions are parented to the map page and to the map, so Qt deletes them with those widgets.
void TPrintoutController::Connect() {
    TMapPage& page = main_.Maps().Page();
    toolAction_ = new QAction("BF_Print...", &page);
    toolAction_->setObjectName("SBPrintMap");
    toolAction_->setToolTip("BF_print current map view");
    toolAction_->setIcon(QIcon(":/icons/print-map.png"));
    connect(toolAction_, &QAction::triggered, this, [this] { PrintClick(); });
    // The map page's toolbar: the button goes before the stretch and the
    // map's name at its end.
    if (auto* bar = page.findChild<QWidget*>("MapToolBar")) {
        if (auto* layout = qobject_cast<QBoxLayout*>(bar->layout())) {
            // A picture, not a caption: the bar must fit the narrowest window.
            auto* button = new QToolButton(bar);
            button->setObjectName("SBPrintMapButton");
            button->setDefaultAction(toolAction_);
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            // count() - 2 puts the button before the last two items of the bar, e.g. index 3 in a
            // layout of 5 items; std::max keeps the index at 0 when the layout holds fewer than
            // two items.
            layout->insertWidget(std::max(0, layout->count() - 2), button);
        }
    }
    menuAction_ = new QAction("BF_Print...", &Map());
    menuAction_->setObjectName("PopmenPrintMap");
    connect(menuAction_, &QAction::triggered, this, [this] { PrintClick(); });
    Map().addAction(menuAction_);
    // A map loaded is fitted to the view, and the map repaints when a map is
    // loaded or a calibration begins or ends: the commands follow both.
    auto zoomPan = Map().OnZoomPan;
    // The earlier OnZoomPan is captured by value and called first, so a handler set before this
    // one keeps running.
    Map().OnZoomPan = [this, zoomPan](TGeoMap& map) {
        if (zoomPan) zoomPan(map);
        UpdateEnabled();
    };
    Map().installEventFilter(this);
    UpdateEnabled();
}

bool TPrintoutController::eventFilter(QObject* watched, QEvent* event) {
    // A context-menu event refreshes the state just before the menu opens, so the menu item
    // matches a calibration begun since the last paint; the base class still gets every event.
    if (event->type() == QEvent::Paint || event->type() == QEvent::ContextMenu) UpdateEnabled();
    return TFeatureController::eventFilter(watched, event);
}

// Nothing is cached: both conditions are checked on every call, so the answer holds even between
// UpdateEnabled calls.
bool TPrintoutController::CanPrint() {
    return !Map().MapImage().isNull() && !main_.Calibration().Calibrating();
}

void TPrintoutController::UpdateEnabled() {
    const bool enabled = CanPrint();
    // The actions are null until Connect runs, so UpdateEnabled may be called before that.
    if (toolAction_) toolAction_->setEnabled(enabled);
    if (menuAction_) menuAction_->setEnabled(enabled);
}

TFrmPrintout& TPrintoutController::Setup() {
    // setup_ is a QPointer, so if the window is ever destroyed it reads as null here and a new one
    // is made with its callbacks set again.
    if (!setup_) {
        setup_ = new TFrmPrintout(bf_, prompt_, window_);
        setup_->OnPrint = [this] { PrintMap(); };
        setup_->OnHelp = [this](const std::string& topic) { main_.ShowHelpTopic(topic); };
    }
    return *setup_;
}

void TPrintoutController::PrintClick() {
    // The state is refreshed first, so a command triggered while the enabled state is stale still
    // meets the test below and reports the missing map instead of opening the setup.
    UpdateEnabled();
    if (!CanPrint()) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_PRINT_NOMAP"), mtInformation, {mbOK});
        return;
    }
    TFrmPrintout& setup = Setup();
    // RunSetup takes the place of the modal exec so tests can drive the window; its return value
    // is not used.
    if (RunSetup)
        RunSetup(setup);
    else
        setup.exec();
}

// RangeSel 1 takes the whole image; any other value takes the part the view shows, from the pan
// offset over the view's size divided by the magnification. Example: pan (100, 50), view 800 by
// 600 at magnification 2 gives the rectangle from (100, 50) to (500, 350).
TImageRect TPrintoutController::SourceRect(const TPrintParams& params) {
    const TGeoMap& map = Map();
    if (params.RangeSel == 1) return {0, 0, map.MapImage().width(), map.MapImage().height()};
    const double mag = map.Magnification();
    return {map.PanX(), map.PanY(), map.PanX() + static_cast<int>(std::lround(map.width() / mag)),
            map.PanY() + static_cast<int>(std::lround(map.height() / mag))};
}

void TPrintoutController::PrintMap() {
    // Checked again because the setup window stays open: the map may have been closed or a
    // calibration begun since it opened.
    if (!CanPrint()) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_PRINT_NOMAP"), mtInformation, {mbOK});
        return;
    }
    Guarded([&] {
        const TPrintParams params = Setup().Params();
        const TImageRect source = SourceRect(params);
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(Q(params.Title));
        printer.setPageOrientation(params.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QImage& image = Map().MapImage();
        // The plan is built from the image size, the calibration's resolution and the printer's
        // page; an empty result stops before the preview, and only its Fitted flag is kept for
        // planning again.
        const auto plan = AskPrintout(prompt_, bf_, params, source, image.width(), image.height(),
                                      Map().Calibration().Data().Resolution, PrinterGeometry(printer), false);
        if (!plan) return;
        // Every page is seen before paper is used; the preview's print
        // button asks for the printer (or a PDF file) and prints the same
        // pages. A page set up anew in the preview is planned anew.
        QPrintPreviewDialog preview(&printer, Setup().isVisible() ? static_cast<QWidget*>(setup_) : window_);
        preview.setObjectName("PrintPreview");
        preview.setWindowTitle(Q(bf_.Translate(Tr("Print Preview"))));
        const bool fitted = plan->Fitted;
        // params, source and fitted are captured by value, so every repaint of the preview plans
        // from the same choices, not from whatever the setup fields hold by then.
        connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                [this, params, source, fitted](QPrinter* target) {
                    PaintPages(*target, params, source, fitted);
                });
        preview.resize(900, 700);
        if (RunPreview)
            RunPreview(preview);
        else
            preview.exec();
    });
}

void TPrintoutController::PaintPages(QPrinter& printer, const TPrintParams& params, TImageRect source,
                                     bool fitted) {
    TGeoMap& map = Map();
    // The plan is made again for the target printer, so a page size or orientation changed in the
    // preview gives a new page count; a plan with any problem paints nothing.
    const TPrintPlan plan =
        PlanPrintout(params, source, map.MapImage().width(), map.MapImage().height(),
                     map.Calibration().Data().Resolution, PrinterGeometry(printer), fitted);
    if (plan.Problem != ppNone) return;
    TPrintMapSource printSource{
        map.MapImage(), map.Calibration(), &map.Landmarks(), {}, S(main_.Maps().Page().MapName())};
    // The landmark hook is set only when the map has its own drawing hook; the adapter forwards to
    // it and returns its handled flag.
    if (map.OnDrawLandmark) {
        printSource.OnDrawLandmark = [&map](QPainter& p, TPixel at, const TLandMark& m) {
            bool handled = false;
            map.OnDrawLandmark(map, handled, p, at, m);
            return handled;
        };
    }
    // The maximum is clamped to 2^30 because the dialog takes an int while the plan counts pages
    // as int64_t: a plan of 3 billion pages shows 1073741824 as its end.
    QProgressDialog progress(Q(bf_.Translate(Tr("Printing the map..."))), Q(bf_.Translate(Tr("Cancel"))), 0,
                             static_cast<int>(std::min<int64_t>(plan.Pages(), 1 << 30)), window_);
    progress.setWindowModality(Qt::WindowModal);
    // Jobs that end within half a second never show the dialog.
    progress.setMinimumDuration(500);
    // page - 1 is shown as done; processEvents lets the Cancel button be pressed, and the callback
    // returns false once it has been.
    PrintMapPages(printer, params, plan, printSource, [&progress](int64_t page, int64_t) {
        progress.setValue(static_cast<int>(std::min<int64_t>(page - 1, 1 << 30)));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

}  // namespace velmora
