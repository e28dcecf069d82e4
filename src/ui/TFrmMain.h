#pragma once
#include <QMainWindow>

namespace velmora {

// The main window. It owns the open database for the whole run.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);
};

}  // namespace velmora
