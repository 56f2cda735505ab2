/*
 * Checks that the labels of Qt's standard buttons turn German while a QtTranslations for a German
 * locale exists, and English again once it is gone. Each case builds the object in an inner block
 * and asks QuestionButtons for the labels inside it and after it.
 */
#include "ui/qt/QtTranslations.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include "QtTestApp.h"

namespace feldwerk::qtview {
namespace {

// The buttons of a Yes / No / Cancel question as Qt labels them now.
QStringList QuestionButtons() {
    // A new box for each call, so its labels come from the translations installed at that moment.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QStringList texts;
    for (const auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
        // Drops the mnemonic mark, so "&Yes" compares as "Yes".
        texts << box.button(button)->text().remove('&');
    }
    return texts;
}

// Austria shows that the language decides and not the country; French installs nothing and keeps
// the English labels.
TEST(QtTranslationsTest, StandardButtonsSpeakTheLanguageOfTheLocale) {
    const struct {
        QLocale locale;
        bool german;
        QStringList buttons;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), true, {"Ja", "Nein", "Abbrechen"}},
        {QLocale(QLocale::German, QLocale::Austria), true, {"Ja", "Nein", "Abbrechen"}},
        {QLocale(QLocale::English, QLocale::UnitedStates), false, {"Yes", "No", "Cancel"}},
        {QLocale(QLocale::French, QLocale::France), false, {"Yes", "No", "Cancel"}},
    };
    for (const auto& c : cases) {
        const std::string name = c.locale.name().toStdString();
        {
            QtTranslations translations(c.locale);
            EXPECT_EQ(translations.Installed(), c.german) << name;
            EXPECT_EQ(QuestionButtons(), c.buttons) << name;
        }
        // Gone with the object.
        EXPECT_EQ(QuestionButtons(), (QStringList{"Yes", "No", "Cancel"})) << name;
    }
}

}  // namespace
}  // namespace feldwerk::qtview
