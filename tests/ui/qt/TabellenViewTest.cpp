#include "ui/qt/TabellenView.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include "QtTestApp.h"
#include "data/DataError.h"
#include "ui/forms/ScriptedDialogs.h"

namespace feldwerk::qtview {
namespace {

TEST(TabellenViewTest, MirrorsTheListAndForwardsTheChoice) {
    app::AppContext context;
    data::Session session;
    forms::ScriptedDialogs dialogs;
    forms::frmMain main{context, dialogs, session};
    std::vector<app::ErrorInfo> errors;
    forms::frmTabellen tables{context, session, dialogs, main,
                              [&](const app::ErrorInfo& e) { errors.push_back(e); }};
    QtExit exit;
    TabellenView view{tables, exit};
    auto* list = view.findChild<QListWidget*>("List1");
    auto* choose = view.findChild<QPushButton*>("cmdAuswahl");
    ASSERT_TRUE(list && choose);

    tables.List1.AddItem("Kunden");
    tables.List1.AddItem("Artikel");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Artikel");

    choose->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text,
              "Es wurde keine Tabelle ausgewählt! Bitte klicken Sie eine an!");

    list->setCurrentRow(1);
    EXPECT_EQ(tables.List1.Text(), "Artikel");
    choose->click();  // no open connection: the error goes to the translation
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, data::errc::kObjectClosed);
}

}  // namespace
}  // namespace feldwerk::qtview
