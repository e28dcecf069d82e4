/*
 * Installs Qt's own translation catalogue for the program language, replacing the one installed
 * before.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "TBabelfish2000.h"

namespace velmora {

namespace {

const char* LocaleOf(int languageCode) {
    switch (languageCode) {
        case TBabelfish2000::lcGerman: return "de";
        case TBabelfish2000::lcFrench: return "fr";
        case TBabelfish2000::lcSpanish: return "es";
        default: return nullptr;
    }
}

}  // namespace

bool InstallQtTranslations(int languageCode) {
    // Kept across calls. Each call removes the previous translator first, so an unsupported
    // language leaves Qt's texts untranslated.
    static QTranslator* installed = nullptr;
    if (installed != nullptr) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const char* locale = LocaleOf(languageCode);
    // Returns false when the language has no catalogue or no application object exists yet.
    if (locale == nullptr || QCoreApplication::instance() == nullptr) return false;
    auto* translator = new QTranslator;
    // Looks for "qt_" plus the locale, e.g. "qt_de", in Qt's translations directory; if that
    // fails, nothing is installed.
    if (!translator->load(QStringLiteral("qt_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

}  // namespace velmora
