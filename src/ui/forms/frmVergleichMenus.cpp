// The batch menu (storing this comparison as a rule of Batch.cfg) and the
// settings menu (Batchmodus.txt, Fehlsatz.txt) of the comparison window.
#include <filesystem>
#include <string>
#include <vector>

#include "app/MessageStyle.h"
#include "batch/BatchRule.h"
#include "batch/RuleFile.h"
#include "batch/SettingFiles.h"
#include "data/values/ConnectionString.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {
namespace {

// Picks three things in WriteRule: the wording of the question, the writer (a line added to the
// rule file or the file written anew) and the wording of the confirmation. The steps between them
// are the same for both.
enum class RuleWrite { Append, New };

// The database a connection was opened on, as the user named it: the full
// path (whatever its extension) or the odbc text.
std::string DatabaseText(const data::Connection& connection) {
    // The dbq part alone goes into the rule line, not the whole connection string. WriteRule calls
    // this for the target and the import connection alike.
    return data::ParseConnectionString(connection.ConnectionString()).dbq;
}

// The target's field names, in column order, of the rows whose key switch
// (or exclude switch) is on.
std::vector<std::string> SwitchedNames(frmVergleich& form, data::Session& s, bool keySwitch) {
    // An empty result is passed on as it is. For the keys, batch::ComposeRuleLine has its own
    // refusal, NoKeyField.
    std::vector<std::string> names;
    auto& fields = s.rsZiel.GetFields();
    // Row i and target field i belong together by position, so the target recordset must be open
    // and have at least as many fields as the form has rows.
    for (std::size_t i = 0; i < form.RowCount(); ++i) {
        // fldSchalter is the key switch, fldSchalter2 the exclude switch. A row with both switched
        // on lands in both lists.
        const CheckBox& box = keySwitch ? form.Row(i).fldSchalter : form.Row(i).fldSchalter2;
        if (box.Value() == 1) names.push_back(fields.Item(i).Name());
    }
    return names;
}

// Why a rule is not written. keys, excluded: the numbers of switched fields.
std::string RefusalText(batch::ComposeError error, std::size_t keys, std::size_t excluded) {
    // Both beginnings are shared by the refusals for too many names and by the text after the
    // switch. The refusal for a missing key field stands on its own.
    const std::string cannot = "Die Regel kann nicht in batch.cfg geschrieben werden: ";
    const std::string cannotEn = "The rule cannot be written to batch.cfg: ";
    switch (error) {
        case batch::ComposeError::NoKeyField:
            return "Sie haben kein Keyfeld für den Batchlauf ausgewählt!\r\r"
                   "No Keyfield is aktivated für batch routine!";
        case batch::ComposeError::TooManyKeyFields: {
            const std::string n = std::to_string(keys);
            // The limit is read from the constant, so the message follows a change of kMaxKeyNames
            // by itself.
            const std::string most = std::to_string(batch::kMaxKeyNames);
            return cannot + n + " Keyfelder sind eingeschaltet, ein Batchlauf nimmt höchstens " +
                   most + "!\r\r" + cannotEn + n +
                   " key fields are switched on, a batch run takes at most " + most + "!";
        }
        case batch::ComposeError::TooManyExcludedFields: {
            const std::string n = std::to_string(excluded);
            const std::string most = std::to_string(batch::kMaxExcludedNames);
            return cannot + n + " Felder sind ausgeschlossen, ein Batchlauf nimmt höchstens " +
                   most + "!\r\r" + cannotEn + n +
                   " fields are excluded, a batch run takes at most " + most + "!";
        }
        // Both cases leave the switch for the text below. None is listed to cover the enum;
        // WriteRule calls this function only after an error other than None.
        case batch::ComposeError::UnwritableText:
        case batch::ComposeError::None:
            break;
    }
    // A batch run would read such a line differently than it was meant.
    return cannot + "ein Datenbankpfad enthält \"*\" oder ein Name \"*\", \"#\" oder \"§\"!\r\r" +
           cannotEn + "a database path holds \"*\" or a name holds \"*\", \"#\" or \"§\"!";
}

// Asks, collects the switched fields, composes the line, writes and confirms, in that order. The
// file is not touched before the question is answered with Yes and the line is composed without an
// error, so an early return leaves batch.cfg as it was.
void WriteRule(RuleWrite mode, frmVergleich& form, data::Session& s, app::Dialogs& dialogs,
               const app::AppContext& context) {
    const std::string title = form.MainCaption();
    const bool append = mode == RuleWrite::Append;
    const std::string question =
        append ? "Batchdatei wird damit verändert, wollen Sie dies wirklich?\r"
                 "batch.cfg will be changed, do you want this really?"
               : "Batchdatei wird damit ganz neu erstellt, wollen Sie dies wirklich?\r"
                 "batch.cfg will be written new, do you want this really?";
    // kDefaultButton2 puts the default on No, so pressing Enter unread changes nothing. Any answer
    // but Yes ends here without a message.
    if (dialogs.MsgBox(question, app::kYesNo + app::kInformation + app::kDefaultButton2, title) !=
        app::kAnswerYes) {
        return;
    }
    const auto keys = SwitchedNames(form, s, true);
    const auto excluded = SwitchedNames(form, s, false);
    // The target's database comes before the import's. Both arguments are texts, so the compiler
    // would not notice if they were swapped.
    const auto composed = batch::ComposeRuleLine(DatabaseText(s.conZiel), DatabaseText(s.conImport),
                                                 form.TableName(), keys, excluded);
    if (composed.error != batch::ComposeError::None) {
        // The two counts serve the message alone: with one key field more than kMaxKeyNames, the
        // text names both the number switched on and the limit.
        dialogs.MsgBox(RefusalText(composed.error, keys.size(), excluded.size()), app::kCritical,
                       title);
        return;
    }
    const auto file = batch::RuleFilePath(context.programFolder);
    const bool written = append ? batch::AppendRuleLine(file, composed.line)
                                : batch::WriteNewRuleFile(file, composed.line);
    // The rule writers report a failure by their return value, unlike the setting writers below,
    // which throw. Without this check the confirmation would follow a failed write.
    if (!written) {
        dialogs.MsgBox("Batchdatei konnte nicht geschrieben werden: " + file.string() +
                           "\r\rbatch.cfg could not be written: " + file.string(),
                       app::kCritical, title);
        return;
    }
    dialogs.MsgBox(append ? "Batchdatei wurde ergänzt!\r\rBatchroutine is appended in batch.cfg!"
                          : "Batchdatei wurde neu geschrieben!\r\rBatch.cfg was written new!",
                   app::kInformation, title);
}

// Runs a setting file's writer and confirms; a file that cannot be written
// is named instead of the confirmation.
template <typename Write>
void ChangeSetting(app::Dialogs& dialogs, const std::filesystem::path& file,
                   const std::string& title, Write write) {
    // Only a filesystem_error is turned into a message; another exception passes on to the caller.
    // The file argument is used for that message, so it must name the same file that the writer
    // changes.
    try {
        write();
    } catch (const std::filesystem::filesystem_error&) {
        dialogs.MsgBox(batch::WriteFailureText(file), app::kExclamation, title);
        return;
    }
    dialogs.MsgBox("Parameter wurde geändert / Parameter is changed!", app::kInformation, title);
}

}  // namespace

void frmVergleich::batchanfuegen_Click() {
    WriteRule(RuleWrite::Append, *this, s_, inputs_.dialogs, inputs_.context);
}

void frmVergleich::batchneu_Click() {
    WriteRule(RuleWrite::New, *this, s_, inputs_.dialogs, inputs_.context);
}

// Shares one setting file with batchstill_Click; the two differ in the flag they write. The folder
// is captured by reference, which holds because ChangeSetting runs the writer before it returns.
void frmVergleich::batchmeldungan_Click() {
    const auto& folder = inputs_.context.programFolder;
    ChangeSetting(inputs_.dialogs, folder / batch::kBatchmodusFile, MainCaption(),
                  [&] { batch::WriteBatchmodus(folder, true); });
}

void frmVergleich::batchstill_Click() {
    const auto& folder = inputs_.context.programFolder;
    ChangeSetting(inputs_.dialogs, folder / batch::kBatchmodusFile, MainCaption(),
                  [&] { batch::WriteBatchmodus(folder, false); });
}

// The check box is set before the file is written, so the window's next run follows the choice
// even if the file cannot be written. With 0, MissingRecord appends a missing record in automatic
// mode and asks about it otherwise.
void frmVergleich::fehlendeaus_Click() {
    fldanfuegen.SetValue(0);
    const auto& folder = inputs_.context.programFolder;
    ChangeSetting(inputs_.dialogs, folder / batch::kFehlsatzFile, MainCaption(),
                  [&] { batch::WriteFehlsatz(folder, false); });
}

// The counterpart of fehlendeaus_Click. The value 1 makes MissingRecord pass over a missing record
// without a question and go on with the next one, so nothing is appended.
void frmVergleich::fehlendeein_Click() {
    fldanfuegen.SetValue(1);
    const auto& folder = inputs_.context.programFolder;
    ChangeSetting(inputs_.dialogs, folder / batch::kFehlsatzFile, MainCaption(),
                  [&] { batch::WriteFehlsatz(folder, true); });
}

}  // namespace feldwerk::forms
