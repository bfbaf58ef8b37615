// The framework under the pages: packages that find controls by name, controllers that load
// without reporting changes, and their failure messages.
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "WizardFixture.h"
#include "engine/UConvertRowsSelectOptions.h"
#include "session/UTableSourceOptions.h"
#include "ui/wizard/UConvertRowsSelectController.h"
#include "ui/wizard/UConvertRowsSelectUIPackage.h"
#include "ui/wizard/UFieldMapUIPackage.h"
#include "ui/wizard/UOpenQueryDlg.h"
#include "ui/wizard/UQuerySourceUIPackage.h"
#include "ui/wizard/USaveExcelDlg.h"
#include "ui/wizard/USimpleSummaryDlg.h"
#include "ui/wizard/USourceController.h"

using namespace mt;
using namespace mt::ui;

using FrameworkTest = test::WizardFixture;

// The first Init shows that the page does have the grid. Deleting the grid and calling Init again
// on the same package makes the second lookup fail, so the wording can be checked without building
// a broken form. The message uses the form's object name, not its class.
TEST_F(FrameworkTest, AControlMissingFromAFormIsNamedWithTheForm) {
    TSaveExcelDlg page;
    TFieldMapUIPackage package;
    package.Init(&page);
    EXPECT_NE(package.grdFields, nullptr);
    delete page.findChild<QWidget*>("grdFields");
    EXPECT_EQ(test::ErrorOf([&] { package.Init(&page); }), "Can not find 'grdFields' in 'SaveExcelDlg'");
    // An optional control may be missing.
    EXPECT_EQ(package.cbMapColumns, nullptr);
}

// The counter stays at 0 through three loads and goes to 1 on one edit of the combo box, so a load
// that reports a change fails at the first case.
TEST_F(FrameworkTest, LoadingOptionsIntoAViewReportsNoChangeAndUserEditsDo) {
    TSimpleSummaryDlg page;
    TConvertRowsSelectUIPackage package;
    package.Init(&page);
    // The controller gets only the address, and the cases below write to these fields directly.
    // The options are declared first because locals are destroyed in reverse order, so they
    // outlive the controller.
    TConvertRowsSelectOptions options;
    TConvertRowsSelectController controller;
    controller.SetOptions(&options);
    controller.BindUI(&package);
    int changes = 0;
    controller.SetOnChange([&](QObject*) { ++changes; });
    // isVisible is false for a child of a hidden window, so without this the visibility checks
    // could not tell shown fields from hidden ones.
    page.show();
    EXPECT_EQ(package.cbbConvertRows->currentText().toStdString(), "All");
    EXPECT_FALSE(package.edtSkipRows->isVisible());

    // "PART" follows "All" so that the fields must come back after hiding, and so that the type is
    // matched without regard to case.
    struct Case {
        const char* type;
        bool partShown;
    } cases[] = {{"part", true}, {"All", false}, {"PART", true}};
    for (const Case& c : cases) {
        options.loadRowsType = c.type;
        options.loadRows = 7;
        options.skipRows = 2;
        controller.LoadSessionOptions();
        EXPECT_EQ(changes, 0) << c.type;
        EXPECT_EQ(package.edtSkipRows->isVisible(), c.partShown) << c.type;
        EXPECT_EQ(package.edtSkipRows->value(), 2);
    }

    // The user goes back to "All": the fields hide and no row limit is kept.
    package.cbbConvertRows->setCurrentText("All");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(package.lblSkipRows->isVisible());
    EXPECT_EQ(options.loadRowsType, "All");
    // The last case loaded 7 here, so 0 shows that the edit reached the options.
    EXPECT_EQ(options.loadRows, 0);
}

namespace {
class TUnboundParent : public TDataConvertController {
public:
    // The sub-controller is added but no step that binds it is overridden, and BindUI must report
    // that.
    TUnboundParent() { AddSubController(std::make_unique<TDataConvertController>()); }
    std::string ClassName() const override { return "TUnboundParent"; }
};
class TFailingLoad : public TDataConvertController {
public:
    std::string ClassName() const override { return "TFailingLoad"; }
    void UpdateView() override { throw Exception("Source DB Table: \"gone\" not exists."); }
};
}  // namespace

TEST_F(FrameworkTest, ControllerFaultsCarryTheirMessages) {
    TUnboundParent parent;
    EXPECT_EQ(test::ErrorOf([&] { parent.BindUI(nullptr); }),
              "Should inherited InitUIForSubControllers for UUnboundParent.TUnboundParent");
    TFailingLoad failing;
    EXPECT_EQ(test::ErrorOf([&] { failing.LoadSessionOptions(); }), "Can not load session");
}

namespace {
// The query area of the query page, bound to its controller.
struct TQueryArea {
    TQueryArea() {
        package.Init(&page);
        controller.BindUI(&package);
    }
    // The constructor hands the page to the package and the package to the controller, so the
    // members must stand in this order. Destruction then runs from the controller back to the
    // page.
    TOpenQueryDlg page;
    TSourceQueryUIPackage package;
    TSourceQueryController controller;
};
}  // namespace

TEST_F(FrameworkTest, AControllerGivenOptionsOfAnotherClassRaisesTheCastError) {
    TQueryArea area;
    TSourceQueryController& controller = area.controller;
    // No options yet: nothing to copy.
    controller.UpdateView();
    TTableSourceOptions table;
    controller.SetOptions(&table);
    const std::string expected = "Cast Error: TDataConvertModel to TQuerySourceOptions, Real type: TTableSourceOptions";
    EXPECT_EQ(test::ErrorOf([&] { controller.UpdateView(); }), expected);
    EXPECT_EQ(test::ErrorOf([&] { controller.UpdateOptions(); }), expected);
    // The same cast error, met inside a load, comes out as the general message.
    EXPECT_EQ(test::ErrorOf([&] { controller.LoadSessionOptions(); }), "Can not load session");
}

TEST_F(FrameworkTest, APageThatRefusesItsInputSaysSoInAWarningBox) {
    TQueryArea area;
    TQuerySourceOptions options;
    area.controller.SetOptions(&options);
    // Blanks around a line break count as no query.
    area.package.edtSql->setPlainText(" \n ");
    EXPECT_FALSE(area.controller.Validate());
    EXPECT_EQ(messages, std::vector<std::string>{"Please input query."});
    EXPECT_EQ(kinds, std::vector<support::TMessageKind>{support::TMessageKind::mkRefusal});
}
