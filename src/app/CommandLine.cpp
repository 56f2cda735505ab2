/*
 * Turns the program's arguments into one text, decides from it which kind of run is meant, and
 * words the bilingual messages about the allowed parameters.
 */
#include "app/CommandLine.h"

namespace feldwerk::app {

std::string JoinArguments(int argc, const char* const* argv) {
    std::string text;
    // Starts at 1 because argv[0] is the program name; without arguments the text stays empty and
    // classifies as Interactive.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return text;
}

// The whole text is compared, so the arguments /batch and x, joined to "/batch x", are Invalid,
// and so is "/BATCH".
CommandKind ClassifyCommandLine(std::string_view befehlszeile) {
    if (befehlszeile.empty()) return CommandKind::Interactive;
    if (befehlszeile == "/batch") return CommandKind::Batch;
    if (befehlszeile == "/?") return CommandKind::Usage;
    return CommandKind::Invalid;
}

std::string UsageText() {
    return "Sie können das Programm mit dem Parameter /batch starten\r"
           "Dadurch wird die Batchverarbeitung mittels der Datei Batch.cfg gestartet\r\r"
           "You can start the Programm with the Argument /batch\r"
           "Then the Programm will work in batch-mode defined over the file Batch.cfg";
}

std::string InvalidArgumentText(std::string_view befehlszeile) {
    const std::string arg(befehlszeile);
    return arg + " ist kein gültiger Befehlszeilenparameter!\rerlaubt: /batch\r" + arg +
           " is no possible Argument!\rallowed: /batch";
}

}  // namespace feldwerk::app
