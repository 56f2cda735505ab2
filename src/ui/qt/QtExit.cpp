/*
 * Turns exceptions from model calls into either a report, after which the program goes on, or a
 * pending exit code that stops the event loops. Once a code is pending, Guard runs nothing more,
 * and code returning from a nested loop gets the exit thrown again by RethrowPending.
 */
#include "ui/qt/QtExit.h"

#include <QCoreApplication>

#include "app/ProgramExit.h"

namespace feldwerk::qtview {

bool QtExit::Guard(const std::function<void()>& call) noexcept {
    if (pending_) return false;
    try {
        call();
        return true;
    } catch (const app::ProgramExit& exit) {
        End(exit.Code());
    } catch (const data::DataError& error) {
        ShowDataError(error);
    } catch (const std::exception& error) {
        Fail(error.what());
    } catch (...) {
        Fail("unknown exception");
    }
    return false;
}

void QtExit::RethrowPending() const {
    if (pending_) throw app::ProgramExit(*pending_);
}

void QtExit::End(int code) noexcept {
    // Recorded before the loops are told to stop, so whoever returns from one finds it.
    pending_ = code;
    QCoreApplication::exit(code);
}

void QtExit::ShowDataError(const data::DataError& error) noexcept {
    if (!reports_.dataError) {
        diagnostics_ << "KEMO-Feldwerk: " << error.what() << '\n';
        return;
    }
    // The report shows a message box, which may end the program or fail in turn.
    try {
        reports_.dataError(error);
    } catch (const app::ProgramExit& exit) {
        End(exit.Code());
    } catch (const std::exception& again) {
        Fail(again.what());
    } catch (...) {
        Fail("unknown exception");
    }
}

void QtExit::Fail(const char* what) noexcept {
    try {
        diagnostics_ << "KEMO-Feldwerk: " << what << '\n';
        if (reports_.fatal) reports_.fatal(what);
    } catch (...) {
        // The program ends all the same.
    }
    End(app::kExitFatal);
}

}  // namespace feldwerk::qtview
