/*
 * Follows the report window from the text file berichtstext.txt to its list and to the printer.
 * The fixture gives the window a temporary program folder, a printer that records each document
 * and returns a preset outcome, and a navigation that supplies the caption and records help
 * requests. Loading fills the list from the file; printing builds its own lines from the file as
 * it stands at that moment, and the printer's outcome selects the message shown afterwards.
 */
#include "ui/forms/frmBericht.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingNavigation.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "app/MessageStyle.h"

namespace feldwerk::forms {
namespace {

using Lines = std::vector<std::string>;
const std::string kStars(81, '*');

class FakePrinter : public report::Printer {
  public:
    // Returned by every PrintDocument call until it is changed, so a test sets it before pressing
    // drucken.
    report::PrintOutcome outcome;
    std::vector<Lines> documents;
    std::vector<std::filesystem::path> fallbacks;
    report::PrintOutcome PrintDocument(const Lines& lines,
                                       const std::filesystem::path& pdfFallback) override {
        documents.push_back(lines);
        fallbacks.push_back(pdfFallback);
        return outcome;
    }
};

class frmBerichtTest : public ::testing::Test {
  protected:
    frmBerichtTest() {
        context.programFolder = folder.Path();
        context.info.major = 2;
        context.info.minor = 1;
        navigation.mainCaption = [] { return std::string("Hauptfenster"); };
        // Takes the place of the modal loop: it counts the entry and presses the close button at
        // once, so Show(true) returns instead of waiting for a person.
        bericht.RunModal = [this] {
            ++modalLoops;
            bericht.schließen.Press(ClickableControl::Origin::Person);
        };
    }
    void WriteReport(const std::string& bytes) { folder.Write("berichtstext.txt", bytes); }

    testing::TempFolder folder;
    app::AppContext context;
    ScriptedDialogs dialogs;
    testing::RecordingNavigation navigation;
    FakePrinter printer;
    // Bound to a member of navigation, so navigation has to be declared earlier.
    std::vector<std::filesystem::path>& helpShown = navigation.helpShown;
    int modalLoops = 0;
    frmBericht bericht{context, dialogs, printer, navigation};
};

TEST_F(frmBerichtTest, ListsTheFileBetweenHeaderAndEndLine) {
    // The file is read as single-byte text: \xF6 becomes the ö of Köln in the list. An empty file
    // still gives the frame of header, stars and end line.
    const std::pair<const char*, Lines> cases[] = {
        {"", {}},
        {"Satz 1\tOrt\t(K\xF6ln/<Null>);\r\nFehlender Satz (Satznummer der Importtabelle: 2)\r\n",
         {"Satz 1\tOrt\t(Köln/<Null>);", "Fehlender Satz (Satznummer der Importtabelle: 2)"}},
    };
    for (const auto& [bytes, fileLines] : cases) {
        WriteReport(bytes);
        bericht.Show(false);
        Lines expected{"Satz\tFeldbezeichnung\tFeldinhalt (gefundene Abweichungen)", kStars};
        expected.insert(expected.end(), fileLines.begin(), fileLines.end());
        expected.push_back(kStars);
        expected.push_back("Ende der Auswertung!");
        EXPECT_EQ(bericht.List1.Items(), expected);
        EXPECT_EQ(bericht.List1.ListIndex(), 0) << "the header is selected";
        // Unload empties the list, so the second case starts from no lines and not from those of
        // the first.
        bericht.Unload();
        EXPECT_EQ(bericht.List1.ListCount(), 0u);
    }
}

TEST_F(frmBerichtTest, LoadSetsTheFixedPartsOfTheWindow) {
    bericht.Show(false);
    EXPECT_TRUE(bericht.Visible());
    // The header, two rows of stars and the end line make the four.
    EXPECT_EQ(bericht.List1.ListCount(), 4u) << "a missing file lists as empty";
    EXPECT_EQ(bericht.Caption(), "Hauptfenster");
    EXPECT_EQ(bericht.BackColor(), 0x80FFFF) << "light cyan (128, 255, 255), as every window";
    EXPECT_EQ(bericht.Label1.Caption(), "Abweichungen innerhalb der ausgewählten Tabellen:");
    EXPECT_EQ(bericht.List1.ToolTipText(),
              "zeigt die Abweichungen der ausgewählten Tabelle über zwei Datenbanken");
    EXPECT_EQ(bericht.drucken.Caption(), "&Drucken Bericht");
    EXPECT_EQ(bericht.schließen.Caption(), "&Schließen Bericht");
    EXPECT_EQ(bericht.hilfe.Caption(), "&Hilfe");
    bericht.hilfe.Press();
    ASSERT_EQ(helpShown.size(), 1u);
    EXPECT_EQ(helpShown[0].filename(), "KEMO-Feldwerk.html");
}

TEST_F(frmBerichtTest, ModalShowWaitsUntilTheWindowIsClosed) {
    bericht.Show(true);
    EXPECT_EQ(modalLoops, 1);
    EXPECT_FALSE(bericht.Visible());
    EXPECT_FALSE(bericht.Loaded()) << "closing unloads";
}

TEST_F(frmBerichtTest, PrintingReadsTheFileAgainAndReportsWhereItWent) {
    struct Case {
        report::PrintOutcome outcome;
        std::string message;
        int style;
    };
    const std::string pdf = (folder.Path() / "berichtstext.pdf").string();
    const Case cases[] = {
        {{report::PrintOutcome::Kind::Printer, "Büro", {}, {}},
         "Bericht wurde an Drucker gesendet!",
         app::kInformation},
        {{report::PrintOutcome::Kind::Pdf, {}, pdf, {}},
         "Kein Drucker gefunden; der Bericht wurde als PDF gespeichert: " + pdf +
             "\rNo printer found; the report was saved as PDF: " + pdf,
         app::kInformation},
        {{report::PrintOutcome::Kind::Failed, {}, {}, "Datenträger voll"},
         "Bericht konnte nicht gedruckt werden / Report could not be printed: Datenträger voll",
         app::kExclamation},
    };
    // The window is loaded with one text and the file is replaced before printing. The printed
    // document holds only the new line, so printing does not reuse the list.
    WriteReport("alt\r\n");
    bericht.Show(false);
    WriteReport("Satz 4\tA\t(x/y);\r\n");
    for (const auto& c : cases) {
        printer.outcome = c.outcome;
        // Cleared for each case, so that calls[0] is the message for this outcome.
        dialogs.calls.clear();
        bericht.drucken.Press();
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].text, c.message);
        EXPECT_EQ(dialogs.calls[0].style, c.style);
        EXPECT_EQ(dialogs.calls[0].title, "KEMO-Feldwerk Version: 2.1.0");
    }
    ASSERT_FALSE(printer.documents.empty());
    // The printed form differs from the list: two lines stand before the header, and the header
    // has spaces where the list has tabs, while the line from the file keeps its tabs.
    const Lines expected{
        "Abweichungen der ausgewählten Tabelle im Vergleich Zieldatenbank und Importdatenbank:",
        ".",
        "Satz Feldbezeichnung Feldinhalt (gefundene Abweichungen)",
        kStars,
        "Satz 4\tA\t(x/y);",
        kStars,
        "Ende der Auswertung!"};
    EXPECT_EQ(printer.documents[0], expected);
    EXPECT_EQ(printer.fallbacks[0], folder.Path() / "berichtstext.pdf");
}

}  // namespace
}  // namespace feldwerk::forms
