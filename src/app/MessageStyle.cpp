/*
 * Splits a style number into its parts by masking bit groups: buttons in the lowest three bits,
 * icon in 0x70, default button in 0x300 and the foreground flag above. For example 292 is 4 + 32 +
 * 256: Yes and No, the question icon, and No as the default answer.
 */
#include "app/MessageStyle.h"

namespace feldwerk::app {

MessageStyle DecodeStyle(int style) {
    MessageStyle result;
    switch (style & 7) {
        case kOkCancel:
            result.answers = {kAnswerOk, kAnswerCancel};
            break;
        case kAbortRetryIgnore:
            result.answers = {kAnswerAbort, kAnswerRetry, kAnswerIgnore};
            break;
        case kYesNoCancel:
            result.answers = {kAnswerYes, kAnswerNo, kAnswerCancel};
            break;
        case kYesNo:
            result.answers = {kAnswerYes, kAnswerNo};
            break;
        case kRetryCancel:
            result.answers = {kAnswerRetry, kAnswerCancel};
            break;
        default:
            result.answers = {kAnswerOk};
            break;
    }
    // Compared as a group, not bit by bit, since kExclamation (48) is kCritical (16) and kQuestion
    // (32) together.
    switch (style & 0x70) {
        case kCritical:
            result.icon = MessageIcon::Critical;
            break;
        case kQuestion:
            result.icon = MessageIcon::Question;
            break;
        case kExclamation:
            result.icon = MessageIcon::Exclamation;
            break;
        case kInformation:
            result.icon = MessageIcon::Information;
            break;
        default:
            break;
    }
    // Shifting makes the default button an index from 0: kDefaultButton3 (512) gives 2. With
    // kOkCancel, which has two answers, that is out of range and OK is taken. The answers must
    // therefore be filled in before this step.
    const auto index = static_cast<std::size_t>((style & 0x300) >> 8);
    result.defaultAnswer =
        index < result.answers.size() ? result.answers[index] : result.answers[0];
    result.foreground = (style & kForeground) != 0;
    return result;
}

}  // namespace feldwerk::app
