// Message box style numbers and answers as the windows use them: a style is
// the sum of a button set, an icon, a default button and the foreground flag.
#pragma once

#include <vector>

namespace feldwerk::app {

// Style parts.
inline constexpr int kOkOnly = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kAbortRetryIgnore = 2;
inline constexpr int kYesNoCancel = 3;
inline constexpr int kYesNo = 4;
inline constexpr int kRetryCancel = 5;
inline constexpr int kCritical = 16;
inline constexpr int kQuestion = 32;
inline constexpr int kExclamation = 48;
inline constexpr int kInformation = 64;
inline constexpr int kDefaultButton2 = 256;
inline constexpr int kDefaultButton3 = 512;
inline constexpr int kForeground = 65536;

// Answers.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerAbort = 3;
inline constexpr int kAnswerRetry = 4;
inline constexpr int kAnswerIgnore = 5;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

enum class MessageIcon { None, Critical, Question, Exclamation, Information };

struct MessageStyle {
    MessageIcon icon = MessageIcon::None;
    std::vector<int> answers;  // the buttons, left to right, as their answers
    int defaultAnswer = kAnswerOk;
    bool foreground = false;
};

// Decodes a style number. Unknown button sets read as OK only; a default
// button beyond the set falls back to the first button.
MessageStyle DecodeStyle(int style);

}  // namespace feldwerk::app
