#include "ui/qt/QtExit.h"

#include <QCoreApplication>

#include "app/ProgramExit.h"

namespace feldwerk::qtview {

bool QtExit::Guard(const std::function<void()>& call) {
    if (pending_) return false;
    try {
        call();
        return true;
    } catch (const app::ProgramExit& exit) {
        pending_ = exit.Code();
        QCoreApplication::exit(exit.Code());
        return false;
    }
}

void QtExit::RethrowPending() const {
    if (pending_) throw app::ProgramExit(*pending_);
}

}  // namespace feldwerk::qtview
