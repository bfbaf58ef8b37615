/*
 * Gives each wizard test its own SQLite database with two tables and a view, logs the application
 * on to it as the source, and answers message boxes in place of a user. SetUp goes from the
 * database file to the application instance, the logon and then the message hook, each step using
 * the ones before. The hook reads answerYes and choice when a question comes up, so a test sets
 * them before the action that asks. TearDown removes the hook, which captures the fixture, before
 * it frees the application.
 */
#pragma once
// A window-mode application logged on to a small database, and the messages the pages show.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/UApp.h"
#include "app/UDBConvertApp.h"
#include "app/UMarrowtab.h"
#include "db/DbTestUtil.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "support/TestEnv.h"
#include "support/UMessageBoxes.h"
#include "ui/wizard/UAccessibility.h"
#include "ui/wizard/UMessages.h"

namespace mt::test {

class WizardFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static because QApplication keeps using argc and argv for as long as it lives, which is
        // beyond this function.
        static int argc = 1;
        static char name[] = "test_ui_wizard";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
        ui::InstallAccessibleInterfaces();
    }

    void SetUp() override {
        SetProcessArguments("/usr/bin/marrowtab", {});
        database = dir.File("shop.db");
        MakeDatabase(database,
                     "CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT, born TEXT);"
                     "INSERT INTO people VALUES(1,'Ann','1990-01-02'),(2,'Bob','1985-12-31'),(3,'Cy','2001-07-04');"
                     "CREATE TABLE orders(id INTEGER, person INTEGER, total REAL);"
                     "INSERT INTO orders VALUES(10,1,9.5),(11,2,20.25);"
                     "CREATE VIEW rich AS SELECT * FROM orders WHERE total > 10;");
        TMarrowtab::Instance();
        ASSERT_TRUE(TDBConvertApp::DBInstance().SourceDBFactory()->GetLogon().LogonFromCmdLine(
            {"sqlite_database=" + database}));
        support::SetMessageHook([this](const support::TMessageRequest& box) {
            using support::TMessageKind;
            if (box.kind == TMessageKind::mkYesNoCancel) {
                // The answer given, or Yes/No as answerYes says.
                questions.push_back(box.text);
                // choice wins over answerYes. With choice unset and answerYes false the reply is
                // No; Cancel is given only when a test sets choice to it.
                const ui::TAnswer a = choice ? *choice : answerYes ? ui::TAnswer::anYes : ui::TAnswer::anNo;
                return support::TMessageReply{false,
                                              {},
                                              a == ui::TAnswer::anYes  ? QMessageBox::Yes
                                              : a == ui::TAnswer::anNo ? QMessageBox::No
                                                                       : QMessageBox::Cancel};
            }
            // Questions with two answers follow answerYes alone and ignore choice.
            if (box.kind == TMessageKind::mkYesNo || box.kind == TMessageKind::mkOkCancel) {
                questions.push_back(box.text);
                return support::TMessageReply{answerYes, {}};
            }
            // Input requests are not recorded and get the default reply. The two vectors grow
            // together, so kinds[i] belongs to messages[i].
            if (box.kind != TMessageKind::mkInput) {
                messages.push_back(box.text);
                kinds.push_back(box.kind);
            }
            return support::TMessageReply{};
        });
    }

    void TearDown() override {
        support::SetMessageHook({});
        TApp::FreeInstance();
    }

    TempDir dir;
    std::string database;
    std::vector<std::string> messages;
    std::vector<support::TMessageKind> kinds;  // of each message
    std::vector<std::string> questions;
    bool answerYes = false;
    std::optional<ui::TAnswer> choice;
};

}  // namespace mt::test
