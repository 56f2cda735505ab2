#include "ui/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace feldwerk::qtview {

QtTranslations::QtTranslations(const QLocale& locale) {
    // The program speaks German first; Qt's English stays for any other language.
    if (locale.language() != QLocale::German) return;
    if (!translator_.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return;
    }
    installed_ = QCoreApplication::installTranslator(&translator_);
}

QtTranslations::~QtTranslations() {
    if (installed_) QCoreApplication::removeTranslator(&translator_);
}

}  // namespace feldwerk::qtview
