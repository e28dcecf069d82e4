#include "OffscreenGui.h"

#include <QGuiApplication>
#include <clocale>
#include <string>

namespace velmora {

namespace {

void KeepQuiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

TOffscreenGui::TOffscreenGui() {
    savedHandler_ = qInstallMessageHandler(KeepQuiet);
    if (QCoreApplication::instance()) return;
    // Qt takes the user's locale for the C library; our output keeps "." as
    // decimal point, so the C locale stays as it was.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    std::setlocale(LC_ALL, locale.c_str());
}

TOffscreenGui::~TOffscreenGui() {
    app_.reset();
    qInstallMessageHandler(savedHandler_);
}

}  // namespace velmora
