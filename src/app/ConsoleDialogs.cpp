/*
 * Writes messages and questions to a stream and answers at once without reading input. Write does
 * the output for all of them; the callers differ only in the answer they return.
 */
#include "app/ConsoleDialogs.h"

#include "app/MessageStyle.h"

namespace feldwerk::app {

void ConsoleDialogs::Write(std::string_view prompt, std::string_view title) {
    std::string text(prompt);
    for (char& c : text) {
        // Prompts use character 13 as their line break, so "\r\r" gives one empty line.
        if (c == '\r') c = '\n';
    }
    if (!title.empty()) out_ << title << ": ";
    out_ << text << '\n';
    // Flushed so that the message is out even if the program ends right after it.
    out_.flush();
}

int ConsoleDialogs::MsgBox(std::string_view prompt, int style, std::string_view title) {
    Write(prompt, title);
    // The answer comes from the style alone: kYesNo + kDefaultButton2 (260) returns kAnswerNo.
    return DecodeStyle(style).defaultAnswer;
}

int ConsoleDialogs::MsgBoxAt(std::string_view prompt, int style, std::string_view title, int, int) {
    return MsgBox(prompt, style, title);
}

std::string ConsoleDialogs::InputBox(std::string_view prompt, std::string_view title, bool) {
    Write(prompt, title);
    // By the Dialogs contract this reads as a cancelled prompt.
    return {};
}

int ConsoleDialogs::ChooseItem(std::string_view prompt, std::string_view title,
                               const std::vector<std::string>&) {
    Write(prompt, title);
    return -1;
}

}  // namespace feldwerk::app
