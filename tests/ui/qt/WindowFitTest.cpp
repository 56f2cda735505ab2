// Every window as a person sees it, at the desktop's font and at one half
// larger: nothing cut, nothing overlapping, nothing outside its window, a
// tooltip on every button and switch, with a table of 45 fields whose names
// are long.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <memory>
#include <string>

#include "FakeRegistry.h"
#include "QtTestApp.h"
#include "RecordingNavigation.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "TestDatabase.h"
#include "VergleichFixture.h"
#include "WindowChecks.h"
#include "report/Printer.h"
#include "ui/forms/frmBericht.h"
#include "ui/forms/frmSplash.h"
#include "ui/forms/frmSuchformular.h"
#include "ui/forms/frmTabellen.h"
#include "ui/qt/BerichtView.h"
#include "ui/qt/MainView.h"
#include "ui/qt/SplashView.h"
#include "ui/qt/SuchformularView.h"
#include "ui/qt/TabellenView.h"
#include "ui/qt/VergleichView.h"

namespace feldwerk::qtview {
namespace {

// A name longer than a third of any window.
const std::string kLongName =
    "Bezeichnung_der_Lieferantenanschrift_fuer_Rueckfragen_zur_Bestellung_und_Rechnung_"
    "sowie_zur_Mahnung_und_Gutschrift_im_Folgejahr_nach_Abschluss_des_Geschaeftsjahres_Ende";

// 45 fields: a number, a GUID, a memo, a binary field, a long name, and 40
// names that differ only at their end.
std::string WideTable() {
    std::string table =
        "CREATE TABLE Breit (Nr INTEGER PRIMARY KEY, Kennung GUID, Notiz MEMO, Bild BLOB, " +
        kLongName + " TEXT";
    std::string row =
        "INSERT INTO Breit VALUES (1, '{11111111-1111-1111-1111-111111111111}', "
        "'Notiz', x'0102', 'Anschrift'";
    for (int i = 1; i <= 40; ++i) {
        table += ", Zusatzfeld_mit_langem_Namen_" + std::to_string(i) + " INTEGER";
        row += ", " + std::to_string(100 * i);
    }
    return table + "); " + row + ");";
}

// The font sizes a person may have chosen for the desktop.
class WindowFitTest : public ::testing::TestWithParam<double> {
  protected:
    void SetUp() override {
        original_ = QApplication::font();
        QFont font = original_;
        font.setPointSizeF(original_.pointSizeF() * GetParam());
        QApplication::setFont(font);
    }
    void TearDown() override { QApplication::setFont(original_); }
    std::string Where(const char* window) const {
        return std::string(window) + " at " + std::to_string(GetParam()) + " x font";
    }
    static void Check(QWidget& window, const std::string& where,
                      const std::vector<std::string>& boxes = {}) {
        ASSERT_TRUE(window.isVisible()) << where;
        QApplication::processEvents();
        testing::ExpectCaptionsFit(window, where, boxes);
        testing::ExpectNothingOverlapsOrLeaves(window, where);
        testing::ExpectTooltips(window, where);
    }

  private:
    QFont original_;
};

TEST_P(WindowFitTest, EveryWindowHoldsItsControls) {
    testing::TempFolder home;
    testing::RunSql(home.File("ziel.sqlite"), WideTable());
    testing::RunSql(home.File("import.sqlite"), WideTable());
    home.Write("berichtstext.txt",
               "Satz 1\tZusatzfeld_mit_langem_Namen_1\t(100/200);\r\n"
               "Satz 12\tNr\t(1/2);\r\nFehlender Satz (Satznummer der Importtabelle: 3)\r\n");
    app::AppContext context;
    context.programFolder = home.Path();
    context.info.major = 1;
    data::Session session;
    forms::ScriptedDialogs dialogs;
    testing::FakeRegistry registry;
    QtExit exit;

    // The start-up window, then the main window it opens.
    testing::RecordingNavigation navigation;
    forms::frmMain main(context, dialogs, session, navigation);
    navigation.mainCaption = [&main] { return main.Caption(); };
    forms::frmSplash splash(
        context, session,
        {dialogs, registry, [] { return std::optional<std::string>("2.8 sqlite 3"); },
         [] { return std::optional<std::string>("anna"); }, nullptr},
        main, navigation, "");
    splash.Load();
    {
        SplashView view(splash, exit);
        splash.Show();
        Check(view, Where("frmSplash"));
    }
    {
        MainView view(main, exit);
        main.Show();
        main.Zieldatenbank.SetText(home.File("ziel.sqlite"));
        Check(view, Where("frmMain"), {"Username"});
        main.Hide();
    }
    {
        forms::frmTabellen tables(context, session, dialogs, main, navigation,
                                  [](const app::ErrorInfo&) {});
        TabellenView view(tables, exit);
        main.Zieldatenbank.SetText(home.File("ziel.sqlite"));
        main.Importdatenbank.SetText(home.File("import.sqlite"));
        tables.Show();
        ASSERT_GT(tables.List1.ListCount(), 0u);
        Check(view, Where("frmTabellen"));
        tables.Unload();
    }
    {
        forms::frmSuchformular search(context, session, dialogs, main, navigation,
                                      TextWidthIn(QApplication::font()));
        SuchformularView view(search, exit);
        search.Oeffnen();
        Check(view, Where("frmSuchformular"), {"gefunden"});
        search.Beenden.Press();
    }
    {
        report::NoPrinter printer;
        forms::frmBericht report(context, dialogs, printer, navigation);
        BerichtView view(report, exit);
        report.Show(false);
        Check(view, Where("frmBericht"));
    }
    {
        // The comparison window, laid out for the screen it is given.
        testing::VergleichFixture f;
        f.Build(WideTable(), WideTable(), "Breit");
        auto& form = f.Make();
        VergleichView view(form, exit);
        form.Show();
        ASSERT_EQ(form.RowCount(), 45u);
        const auto& s = view.Scale();
        view.resize(s.X(15360), s.Y(11520) + view.findChild<QMenuBar*>()->height());
        Check(view, Where("frmVergleich"), {"fldAttrib(", "fldType(", "Text1", "Text2"});
        // The long name keeps both ends and shows whole in its tooltip.
        const auto* name = view.findChild<QLabel*>("fldBez(4)");
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->text().startsWith("Bezeichnung")) << name->text().toStdString();
        EXPECT_TRUE(name->text().endsWith("Ende")) << name->text().toStdString();
        EXPECT_TRUE(name->text().contains(QChar(0x2026))) << name->text().toStdString();
        EXPECT_EQ(name->toolTip().toStdString(), form.Row(4).fldBez.Caption());
        // Names that differ at their end read whole.
        EXPECT_EQ(view.findChild<QLabel*>("fldBez(44)")->text(), "Zusatzfeld_mit_langem_Namen_40");
        view.close();
    }
}

INSTANTIATE_TEST_SUITE_P(FontSizes, WindowFitTest, ::testing::Values(1.0, 1.5));

}  // namespace
}  // namespace feldwerk::qtview
