// The comparison window's batch menu (rule writer) and settings menu.
#include <gtest/gtest.h>

#include <string>

#include "VergleichFixture.h"
#include "app/MessageStyle.h"
#include "batch/RuleFile.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {
namespace {

using testing::VergleichFixture;
// Row indexes follow the column order of the usual table. Index 3 is Id, which the rule below
// lists as excluded although the test never switches it.
constexpr int kNr = 0, kName = 1, kMenge = 2, kNotiz = 4;
const std::string kAppendQuestion =
    "Batchdatei wird damit verändert, wollen Sie dies wirklich?\r"
    "batch.cfg will be changed, do you want this really?";
const std::string kNewQuestion =
    "Batchdatei wird damit ganz neu erstellt, wollen Sie dies wirklich?\r"
    "batch.cfg will be written new, do you want this really?";
const std::string kNoKey =
    "Sie haben kein Keyfeld für den Batchlauf ausgewählt!\r\rNo Keyfield is aktivated für batch "
    "routine!";
const std::string kAppended = "Batchdatei wurde ergänzt!\r\rBatchroutine is appended in batch.cfg!";
const std::string kWrittenNew = "Batchdatei wurde neu geschrieben!\r\rBatch.cfg was written new!";

// Each case presses one of the two rule items and checks three things: the first dialog is the
// question, the last one is the outcome, and the file holds what that outcome claims. After a No
// the question is both first and last.
TEST(frmVergleichMenusTest, RuleWriterAsksComposesInColumnOrderAndWrites) {
    const struct Case {
        const char* label;
        bool rewrite;
        int answer;
        bool keys;             // switch Menge, Name as keys and Notiz as excluded
        const char* existing;  // Batch.cfg before; nullptr: none
        bool commentBlock;     // the file starts with the comment block
        int rulesAfter;        // rule lines in the file afterwards; -1: no file
        std::string lastMessage;
        int lastStyle;
    } cases[] = {
        {"append creates the file without comment", false, app::kAnswerYes, true, nullptr, false, 1,
         kAppended, 64},
        {"append keeps the rules there", false, app::kAnswerYes, true, "a*b*T#x\r\n", false, 2,
         kAppended, 64},
        {"rewrite replaces ten rules", true, app::kAnswerYes, true,
         "a*b*T#x\r\na*b*T#x\r\na*b*T#x\r\na*b*T#x\r\na*b*T#x\r\na*b*T#x\r\na*b*T#x\r\n"
         "a*b*T#x\r\na*b*T#x\r\na*b*T#x\r\n",
         true, 1, kWrittenNew, 64},
        {"No writes nothing", false, app::kAnswerNo, true, nullptr, false, -1, kAppendQuestion,
         324},
        {"rewrite declined leaves the file", true, app::kAnswerNo, true, "a*b*T#x\r\n", false, 1,
         kNewQuestion, 324},
        {"no key field", true, app::kAnswerYes, false, "a*b*T#x\r\n", false, 1, kNoKey, 16},
    };
    // A new fixture per case, so that no Batch.cfg is left over; the first case relies on starting
    // without the file.
    for (const auto& c : cases) {
        VergleichFixture f;
        f.BuildUsual();
        auto& form = f.Make();
        form.Show();
        if (c.existing) f.dir.Write("Batch.cfg", c.existing);
        if (c.keys) {
            // Set out of column order: the rule still lists them in column order.
            form.Row(kNotiz).fldSchalter2.SetValue(1);
            form.Row(kMenge).fldSchalter.SetValue(1);
            form.Row(kName).fldSchalter.SetValue(1);
        } else {
            // Nr is a key from the start, as the expected rule shows without the test switching it
            // on. Taking it out leaves no key at all, which is what the last case needs.
            form.Row(kNr).fldSchalter.SetValue(0);
        }
        // Messages from the setup are dropped, so that the front of the list is the question
        // raised by the press.
        f.dialogs.calls.clear();
        // One answer is enough: it decides the question, and the notice that follows offers no
        // choice.
        f.dialogs.answers = {c.answer};
        (c.rewrite ? form.batchneu : form.batchanfuegen).Press();

        // Stops here when nothing was shown, because front and back of an empty list are
        // undefined.
        ASSERT_FALSE(f.dialogs.calls.empty()) << c.label;
        EXPECT_EQ(f.dialogs.calls.front().text, c.rewrite ? kNewQuestion : kAppendQuestion);
        EXPECT_EQ(f.dialogs.calls.front().style, 324) << c.label;
        EXPECT_EQ(f.dialogs.calls.back().text, c.lastMessage) << c.label;
        EXPECT_EQ(f.dialogs.calls.back().style, c.lastStyle) << c.label;
        EXPECT_EQ(f.dialogs.calls.back().title, "Titel") << c.label;

        const auto read = batch::ReadRuleFile(f.dir.Path() / "Batch.cfg");
        // After a declined append there must be no file at all, not even an empty one. The checks
        // further down need its contents, so the case ends here.
        if (c.rulesAfter < 0) {
            EXPECT_FALSE(read) << c.label;
            continue;
        }
        ASSERT_TRUE(read) << c.label;
        ASSERT_EQ(static_cast<int>(read->size()), c.rulesAfter) << c.label;
        const std::string bytes = f.dir.Read("Batch.cfg");
        // Only a rewrite puts the comment block in front. An append leaves it out even when it
        // creates the file.
        EXPECT_EQ(bytes.starts_with("# Diese Datei dient zur Verarbeitung im Batch-Modus;\r\n"),
                  c.commentBlock)
            << c.label;
        if (c.lastMessage == kAppended || c.lastMessage == kWrittenNew) {
            // The full path of each file as it is, "§" as the byte A7.
            const std::string line = f.dir.File("ziel.sqlite") + "*" + f.dir.File("import.sqlite") +
                                     "*T#Nr#Name#Menge\xA7Id\xA7Notiz\r\n";
            // The new rule has to be the last line, behind any rules already there. Each key
            // follows a "#" and each excluded field a "§", so three keys and two exclusions give
            // T#Nr#Name#Menge§Id§Notiz.
            EXPECT_TRUE(bytes.ends_with(line)) << c.label << "\n" << bytes;
            // The program's own reader must get the same names back from the line that was just
            // compared byte by byte.
            const auto& rule = read->back().parsed.rule;
            EXPECT_EQ(rule.targetPath, f.dir.File("ziel.sqlite"));
            EXPECT_EQ(rule.keyNames, (std::vector<std::string>{"Nr", "Name", "Menge"}));
            EXPECT_EQ(rule.excludedNames, (std::vector<std::string>{"Id", "Notiz"}));
        }
        if (c.commentBlock) {
            // One line end belongs to the single rule, the other 31 to what stands before it. Had
            // the ten old rules stayed, the count would be 42.
            EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 32) << c.label;
        }
    }
}

// A batch run takes at most 31 key and 101 excluded fields per rule.
TEST(frmVergleichMenusTest, TooManySwitchedFieldsAreRefusedByName) {
    std::string columns;
    std::string values;
    // 103 columns are the fewest that hold one key and 102 excluded fields at once.
    for (int i = 0; i < 103; ++i) {
        columns += (i ? ", f" : "f") + std::to_string(i) + " INTEGER";
        values += (i ? ", " : "") + std::to_string(i);
    }
    const std::string table =
        "CREATE TABLE T (" + columns + "); INSERT INTO T VALUES (" + values + ");";
    const struct {
        const char* label;
        int keys, excluded;  // the first keys fields are keys, the last excluded ones excluded
        std::string message;
    } cases[] = {
        {"32 keys", 32, 0,
         "Die Regel kann nicht in batch.cfg geschrieben werden: 32 Keyfelder sind eingeschaltet, "
         "ein Batchlauf nimmt höchstens 31!\r\rThe rule cannot be written to batch.cfg: 32 key "
         "fields are switched on, a batch run takes at most 31!"},
        {"102 excluded", 1, 102,
         "Die Regel kann nicht in batch.cfg geschrieben werden: 102 Felder sind ausgeschlossen, "
         "ein Batchlauf nimmt höchstens 101!\r\rThe rule cannot be written to batch.cfg: 102 "
         "fields are excluded, a batch run takes at most 101!"},
    };
    for (const auto& c : cases) {
        VergleichFixture f;
        f.Build(table, table);
        auto& form = f.Make();
        form.Show();
        for (int i = 0; i < c.keys; ++i) form.Row(i).fldSchalter.SetValue(1);
        // Counts down from the last column: 102 exclusions cover f102 to f1 and leave f0 free to
        // be the key.
        for (int i = 0; i < c.excluded; ++i) form.Row(102 - i).fldSchalter2.SetValue(1);
        // Both items run on the same form; the refusal of the first leaves the switches as they
        // were, so the second meets the same counts.
        for (const bool rewrite : {false, true}) {
            f.dialogs.calls.clear();
            f.dialogs.answers = {app::kAnswerYes};
            (rewrite ? form.batchneu : form.batchanfuegen).Press();
            // The question comes first and the refusal second, so the limits are checked after the
            // Yes.
            ASSERT_EQ(f.dialogs.calls.size(), 2u) << c.label;
            EXPECT_EQ(f.dialogs.calls[1].text, c.message) << c.label;
            EXPECT_EQ(f.dialogs.calls[1].style, app::kCritical) << c.label;
            // The refusal has to come before the file is opened for writing; otherwise a rewrite
            // would leave an empty or cut file behind.
            EXPECT_FALSE(std::filesystem::exists(f.dir.Path() / "Batch.cfg")) << c.label;
        }
    }
}

TEST(frmVergleichMenusTest, SettingItemsWriteTheirFileAndConfirm) {
    const struct Case {
        const char* item;
        const char* file;
        std::string content;
        int fldanfuegenAfter;  // -1: unchanged (0)
    } cases[] = {
        {"batchmeldungan", "Batchmodus.txt", "ein\r\n", -1},
        {"batchstill", "Batchmodus.txt", "aus\r\n", -1},
        {"fehlendeaus", "Fehlsatz.txt", "aus\r\n", 0},
        {"fehlendeein", "Fehlsatz.txt", "ein\r\n", 1},
    };
    for (const auto& c : cases) {
        VergleichFixture f;
        f.BuildUsual();
        auto& form = f.Make();
        form.Show();
        // Starts from the opposite of the expected value, so that an item which leaves the switch
        // alone fails the check.
        form.fldanfuegen.SetValue(c.fldanfuegenAfter == 0 ? 1 : 0);
        f.dialogs.calls.clear();
        for (MenuItem* item :
             {&form.batchmeldungan, &form.batchstill, &form.fehlendeaus, &form.fehlendeein}) {
            // The item is picked by its name. If no item carried it, nothing would be pressed and
            // the check for exactly one message would fail.
            if (item->Name() == c.item) item->Press();
        }
        // The whole content is compared, so the setting has to replace the file and not be added
        // to it.
        EXPECT_EQ(f.dir.Read(c.file), c.content) << c.item;
        if (c.fldanfuegenAfter >= 0) {
            EXPECT_EQ(form.fldanfuegen.Value(), c.fldanfuegenAfter) << c.item;
        }
        ASSERT_EQ(f.dialogs.calls.size(), 1u) << c.item;
        EXPECT_EQ(f.dialogs.calls[0].text, "Parameter wurde geändert / Parameter is changed!");
        EXPECT_EQ(f.dialogs.calls[0].style, 64);
        EXPECT_EQ(f.dialogs.calls[0].title, "Titel");
    }
}

TEST(frmVergleichMenusTest, UnwritableFolderIsReportedInsteadOfConfirmed) {
    VergleichFixture f;
    f.BuildUsual();
    auto& form = f.Make();
    form.Show();
    // Changed only after the form is shown, so each press has to take the folder from the context
    // at that moment.
    f.context.programFolder = f.dir.Path() / "fehlt";  // no such folder
    form.Row(kName).fldSchalter.SetValue(1);
    f.dialogs.calls.clear();
    form.batchstill.Press();
    f.dialogs.answers = {app::kAnswerYes};
    form.batchanfuegen.Press();
    // In order: the failure of batchstill, the question of batchanfuegen, and the failure to write
    // the rule.
    ASSERT_EQ(f.dialogs.calls.size(), 3u);
    EXPECT_NE(f.dialogs.calls[0].text.find("Batchmodus.txt"), std::string::npos)
        << f.dialogs.calls[0].text;
    EXPECT_NE(f.dialogs.calls[2].text.find("Batch.cfg"), std::string::npos);
    // These words appear in the two success notices. The append question says "verändert", which
    // does not contain "geändert", so it passes this check.
    for (const auto& call : f.dialogs.calls) {
        EXPECT_EQ(call.text.find("geändert"), std::string::npos);
        EXPECT_EQ(call.text.find("ergänzt"), std::string::npos);
    }
}

}  // namespace
}  // namespace feldwerk::forms
