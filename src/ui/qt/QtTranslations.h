// Qt's own texts (the standard buttons of message boxes, the context menus of
// text boxes) in the user's language: German from the translations the Qt
// packages install when the locale is German, Qt's English otherwise.
#pragma once

#include <QLocale>
#include <QTranslator>

namespace feldwerk::qtview {

class QtTranslations {
  public:
    // Installs Qt's German texts into the running application when locale
    // is German and the translations are installed; otherwise changes
    // nothing. Needs the application object; removes them again when destroyed.
    explicit QtTranslations(const QLocale& locale);
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // True when Qt's texts are German now.
    bool Installed() const noexcept { return installed_; }

  private:
    QTranslator translator_;
    bool installed_ = false;
};

}  // namespace feldwerk::qtview
