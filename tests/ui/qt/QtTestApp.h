// The one QApplication of a Qt test process: created before the first test
// and destroyed after the last, while the rest of Qt is still there.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace feldwerk::testing {

class QtTestEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[14] = "feldwerk-test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// gtest owns the environment it is given.
inline ::testing::Environment* const kQtTestEnvironment =
    ::testing::AddGlobalTestEnvironment(std::make_unique<QtTestEnvironment>().release());

// After a program end has stopped the event loops, new loops return at once;
// running the application's loop once clears that.
inline void ClearPendingQuit() {
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    QCoreApplication::exec();
}

}  // namespace feldwerk::testing
