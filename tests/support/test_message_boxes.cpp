// The one seam of the windows' message boxes: the icon and buttons each kind gets, the plain
// buttons of the box that is shown, and the answers a hook gives in place of the user.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "support/ButtonIconsStyle.h"
#include "support/LoopbackService.h"
#include "support/TestEnv.h"
#include "support/UMessageBoxes.h"

using namespace mt;
using namespace mt::support;

// Each row is checked twice, first in the request from MessageRequest and then in the real
// QMessageBox that NewMessageBox builds from it, so a failure tells which of the two steps lost
// the value.
TEST(MessageBoxesTest, EachKindHasItsIconAndPlainStandardButtons) {
    test::TestApplication();
    // The style is remembered by name because QApplication owns its style object and deletes it
    // when another is set; a kept pointer would dangle by the end of the test.
    const QString oldStyle = QApplication::style()->name();
    QApplication::setStyle(new test::TButtonIconsStyle);
    struct Case {
        TMessageKind kind;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };
    const Case cases[] = {
        {TMessageKind::mkNotice, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok},
        {TMessageKind::mkRefusal, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok},
        {TMessageKind::mkFailure, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok},
        {TMessageKind::mkYesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes},
        {TMessageKind::mkOkCancel, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok},
        {TMessageKind::mkYesNoCancel, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Yes},
        {TMessageKind::mkSaveDiscardCancel, QMessageBox::Warning,
         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const TMessageRequest request = MessageRequest(c.kind, "Please input query.", "Marrowtab");
        EXPECT_EQ(request.icon, c.icon);
        EXPECT_EQ(request.buttons, c.buttons);
        const auto box = NewMessageBox(nullptr, request);
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->standardButtons(), c.buttons);
        // defaultButton() is null when a box has no default, so the test stops here before the
        // button is looked up.
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
        EXPECT_EQ(box->text().toStdString(), "Please input query.");
        EXPECT_EQ(box->windowTitle().toStdString(), "Marrowtab");
        // The icons must be null even while the style set above is in use, so plain buttons do not
        // depend on the style the user runs.
        for (QAbstractButton* button : box->buttons())
            EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
    }
    QApplication::setStyle(oldStyle);
}

TEST(MessageBoxesTest, TheHookSeesEveryBoxAndAnswersForTheUser) {
    test::TestApplication();
    std::vector<TMessageRequest> seen;
    bool yes = true;
    // The hook holds references to seen and yes: changing yes alters the next answer, and the hook
    // must be gone before these locals are.
    TMessageHook old = SetMessageHook([&](const TMessageRequest& request) {
        seen.push_back(request);
        return TMessageReply{yes, "typed"};
    });
    EXPECT_TRUE(ShowMessageBox(nullptr, TMessageKind::mkYesNo, "Save session?"));
    yes = false;
    EXPECT_FALSE(ShowMessageBox(nullptr, TMessageKind::mkOkCancel, "Drop table t?"));
    // A refused input gives nullopt although the reply still carries "typed", so callers can tell
    // a cancel from an entered line.
    EXPECT_EQ(AskLine(nullptr, "Set Value", "Enter value for \"x\""), std::nullopt);
    yes = true;
    EXPECT_EQ(AskLine(nullptr, "Set Value", "Enter value for \"x\""), "typed");
    ShowMessageBox(nullptr, TMessageKind::mkFailure, "disk full", "System Error");
    // Two questions, two input lines and one failure make five requests; index 2 is the first
    // AskLine and index 4 the failure.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[2].kind, TMessageKind::mkInput);
    EXPECT_EQ(seen[2].title, "Set Value");
    EXPECT_EQ(seen[2].text, "Enter value for \"x\"");
    EXPECT_EQ(seen[4].title, "System Error");
    EXPECT_EQ(seen[4].icon, QMessageBox::Critical);
    // Boxes of three answers: the button the hook names, else the first or second by accepted.
    EXPECT_EQ(AskButton(nullptr, TMessageKind::mkYesNoCancel, "Save changed session now?"), QMessageBox::Yes);
    // This hook names no button, so accepted decides: true gave Yes above, and false now gives
    // Discard, the second of Save, Discard and Cancel.
    yes = false;
    EXPECT_EQ(AskButton(nullptr, TMessageKind::mkSaveDiscardCancel, "not saved"), QMessageBox::Discard);
    // Accepted is true here, yet the result is Cancel: a named button wins over the accepted flag.
    SetMessageHook([](const TMessageRequest&) { return TMessageReply{true, {}, QMessageBox::Cancel}; });
    EXPECT_EQ(AskButton(nullptr, TMessageKind::mkYesNoCancel, "Save changed session now?"), QMessageBox::Cancel);
    // Puts back the hook that was in place before the test, which also drops the last one set
    // here.
    SetMessageHook(std::move(old));
}

// Escape on a box of three answers is Cancel, which keeps what would be lost.
TEST(MessageBoxesTest, EscapeOnAThreeWayQuestionIsCancel) {
    test::TestApplication();
    for (TMessageKind kind : {TMessageKind::mkYesNoCancel, TMessageKind::mkSaveDiscardCancel}) {
        // The timer is queued before AskButton blocks and fires inside the event loop of the modal
        // box, the one moment when there is a box to receive the key.
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
        });
        EXPECT_EQ(AskButton(nullptr, kind, "Close?"), QMessageBox::Cancel);
    }
}
