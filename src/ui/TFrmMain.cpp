#include "TFrmMain.h"

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

namespace velmora {

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("FrmMain");
    setWindowTitle("Velmora");
    resize(1024, 720);
    auto* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("E&xit"), QKeySequence::Quit, this, &QWidget::close);
    auto* placeholder = new QLabel(tr("No database is open."), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    statusBar()->showMessage(tr("Ready"));
}

}  // namespace velmora
