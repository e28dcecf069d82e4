/*
 * Shows a fixed 460×260 frameless splash window: the constructor sizes it and centres it on the
 * primary screen, and paintEvent redraws all of it by hand on each paint (gradient, faint grid,
 * title, subtitle, version, frame). ProgramVersion returns the VELMORA_VERSION build string.
 */
#include "TFrmSplash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace velmora {

const char* ProgramVersion() {
    return VELMORA_VERSION;
}

TFrmSplash::TFrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("FrmSplash");
    setFixedSize(460, 260);
    // rect() starts at the origin, so the screen centre minus its centre gives the top-left: (960,
    // 520) minus (229, 129) places the window at (731, 391). With no primary screen the window is
    // not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, QColor(32, 74, 135));
    sky.setColorAt(1.0, QColor(114, 159, 207));
    painter.fillRect(rect(), sky);

    // A few graticule lines: the program is about places.
    painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
    // Lines start 20 px in and repeat every 40 px: x = 20 … 420 gives 11 lines across 460 px, y =
    // 20 … 220 gives 6 lines down 260 px.
    for (int x = 20; x < width(); x += 40) painter.drawLine(x, 0, x, height());
    for (int y = 20; y < height(); y += 40) painter.drawLine(0, y, width(), y);

    painter.setPen(Qt::white);
    QFont title = font();
    title.setPointSize(30);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 50, width(), 60), Qt::AlignHCenter, QStringLiteral("Velmora"));
    QFont text = font();
    text.setPointSize(11);
    painter.setFont(text);
    painter.drawText(QRect(0, 115, width(), 24), Qt::AlignHCenter,
                     QStringLiteral("Photos, maps and tracks in one place"));
    // Right-aligned with a 16 px margin, 40 px above the bottom edge.
    painter.drawText(QRect(0, height() - 40, width() - 16, 24), Qt::AlignRight,
                     QStringLiteral("Version %1").arg(QString::fromLatin1(ProgramVersion())));
    painter.setPen(QPen(QColor(255, 255, 255), 2));
    // Inset by 1 px so the 2 px stroke stays inside the widget.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

}  // namespace velmora
