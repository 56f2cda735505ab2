/*
 * Wraps another Dialogs object so that each message, prompt or choice first commits the session's
 * open connections and only then reaches the user. The four overrides here share one pattern:
 * CommitSession, then the same call on inner_, whose answer is returned unchanged. CommitSession
 * is the quiet form of CommitConnections, since a failed commit must not keep the question from
 * being shown.
 */
#include "app/CommittingDialogs.h"

#include <optional>

#include "data/values/DataError.h"

namespace feldwerk::app {

void CommitConnections(data::Session& session) {
    std::optional<data::DataError> failed;
    for (auto* c : {&session.conZiel, &session.conImport}) {
        // A connection that is not open is passed over, so a session with one or no open
        // connection is not an error.
        if (c->State() != data::kStateOpen) continue;
        try {
            c->Commit();
        } catch (const data::DataError& error) {
            // Only the first failure is kept; throwing here would leave the second connection
            // uncommitted.
            if (!failed) failed = error;
        }
    }
    if (failed) throw *failed;
}

void CommitSession(data::Session& session) noexcept {
    try {
        CommitConnections(session);
    } catch (const data::DataError&) {
        // The group is rolled back and counted as lost; its writer reports it.
    }
}

int CommittingDialogs::MsgBox(std::string_view prompt, int style, std::string_view title) {
    // The commit has to come before the inner call, which may not return until the user has
    // answered.
    CommitSession(session_);
    return inner_.MsgBox(prompt, style, title);
}

int CommittingDialogs::MsgBoxAt(std::string_view prompt, int style, std::string_view title, int x,
                                int y) {
    CommitSession(session_);
    return inner_.MsgBoxAt(prompt, style, title, x, y);
}

std::string CommittingDialogs::InputBox(std::string_view prompt, std::string_view title,
                                        bool masked) {
    CommitSession(session_);
    return inner_.InputBox(prompt, title, masked);
}

int CommittingDialogs::ChooseItem(std::string_view prompt, std::string_view title,
                                  const std::vector<std::string>& items) {
    CommitSession(session_);
    return inner_.ChooseItem(prompt, title, items);
}

}  // namespace feldwerk::app
