#pragma once
// The splash window shown from process start until the main window has
// finished its first showing.
#include <QWidget>

namespace velmora {

// The program's version, for the splash and the about window.
const char* ProgramVersion();

class TFrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFrmSplash(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace velmora
