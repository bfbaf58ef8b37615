#include "ui/wizard/UWizardDlg.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/UConvertSession.h"
#include "ui/wizard/UWizardStepList.h"

namespace mt::ui {

namespace {

// "&Table:" read aloud as "Table".
QString Spoken(QString caption) { return caption.remove('&').trimmed().remove(QRegularExpression(":$")); }

// The width that leaves a character's room either side of a button's caption, whatever the style
// measures (Fusion leaves a few pixels, tight at 150 %).
int RoomyWidth(const QPushButton& button) {
    const QFontMetrics metrics(button.font());
    const QString caption = QString(button.text()).remove('&');
    const int frame = std::max(1, button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button));
    return metrics.horizontalAdvance(caption) + 2 * (metrics.averageCharWidth() + frame);
}

// A button of the bar keeps that room also once its caption changes ("View Last").
class TBarButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override { return Roomy(QPushButton::sizeHint()); }
    QSize minimumSizeHint() const override { return Roomy(QPushButton::minimumSizeHint()); }

private:
    QSize Roomy(QSize size) const {
        size.setWidth(std::max(size.width(), RoomyWidth(*this)));
        return size;
    }
};

}  // namespace

TWizardDlg::TWizardDlg(const char* name, bool standardButtons, QWidget* parent)
    : QDialog(parent), stepImage_(new TWizardStepList(this)), workArea_(new QWidget(this)) {
    setObjectName(name);
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(true);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(stepImage_);
    // Apart by a character, and never closer than the style's spacing: the work area, the rule
    // and the buttons (a nested layout would take the outer one's 0).
    const int spacing = std::max(
        {fontMetrics().averageCharWidth(),
         style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal, nullptr, this),
         style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this),
         style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this)});
    auto* right = new QVBoxLayout;
    right->setContentsMargins(11, 11, 11, 11);
    right->setSpacing(spacing);
    right->addWidget(workArea_, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    right->addWidget(line);
    buttonBar_ = new QHBoxLayout;
    buttonBar_->setSpacing(spacing);
    buttonBar_->addStretch(1);
    right->addLayout(buttonBar_);
    outer->addLayout(right, 1);
    if (standardButtons) {
        btnBack_ = AddButton("btnBack", tr("< &Back"));
        btnNext_ = AddButton("btnNext", tr("&Next >"));
        btnCancel_ = AddButton("btnCancel", tr("Cancel"));
        btnNext_->setDefault(true);
        connect(btnNext_, &QPushButton::clicked, this, [this] {
            if (onNext_) onNext_(this);
        });
        connect(btnBack_, &QPushButton::clicked, this, [this] { RaiseBack(); });
        connect(btnCancel_, &QPushButton::clicked, this, [this] { close(); });
    }
    resize(624, 442);
}

TWizardDlg::~TWizardDlg() = default;

QPushButton* TWizardDlg::AddButton(const char* name, const QString& text) {
    auto* button = new TBarButton(text, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setAccessibleName(Spoken(text).remove('<').remove('>').trimmed());
    buttonBar_->addWidget(button);
    return button;
}

void TWizardDlg::SetSteps(const std::vector<std::pair<std::string, std::string>>& steps, int own,
                          const std::string& kind) {
    stepImage_->SetSteps(steps);
    stepImage_->SetCurrent(own);
    if (own < 0 || own >= static_cast<int>(steps.size())) return;
    setWindowTitle(QString::fromStdString(kind.empty() ? steps[own].first : steps[own].first + " - " + kind));
}

void TWizardDlg::NameControls() {
    // Grid rows as tall as a line of text, not the style's roomy default.
    for (QTableWidget* grid : findChildren<QTableWidget*>())
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    for (QLabel* label : findChildren<QLabel*>()) {
        // The width a label asks for can fall a pixel or two short of its drawn text ("Tabl"):
        // a short caption keeps the room of one more character.
        if (!label->wordWrap() && !label->text().isEmpty() && label->buddy())
            label->setMinimumWidth(label->sizeHint().width() + label->fontMetrics().averageCharWidth());
        QWidget* buddy = label->buddy();
        if (buddy && buddy->accessibleName().isEmpty()) buddy->setAccessibleName(Spoken(label->text()));
    }
    // The work area's buttons keep their captions: their room is set once.
    for (QPushButton* button : workArea_->findChildren<QPushButton*>())
        if (!button->text().isEmpty()) button->setMinimumWidth(std::max(button->minimumWidth(), RoomyWidth(*button)));
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        if (button->accessibleName().isEmpty() && !button->text().isEmpty())
            button->setAccessibleName(Spoken(button->text()));
}

// QDialog's own reject would hide the page without a close event, so CanClose and the close
// callback would be skipped.
void TWizardDlg::reject() { close(); }

// On a refusal the page stays open and no callback runs. Otherwise the page is already hidden when
// onClose_ is called.
void TWizardDlg::closeEvent(QCloseEvent* event) {
    if (!CanClose()) {
        event->ignore();
        return;
    }
    event->accept();
    hide();
    if (onClose_) onClose_(this);
}

void TSummaryDlg::ShowSession(const TConvertSession& session) {
    // The memo is found by object name; on a page without one the call does nothing.
    if (auto* memo = findChild<QPlainTextEdit*>("memSummary"))
        memo->setPlainText(QString::fromStdString(session.GetDescription()));
}

TConvertDlg::TConvertDlg(const char* name, QWidget* parent) : TWizardDlg(name, false, parent) {
    QPushButton* back = AddButton("btnBack", tr("< &Back"));
    btnStop_ = AddButton("btnStop", tr("&Stop"));
    btnClose_ = AddButton("btnClose", tr("&Close"));
    btnSaveConfig_ = AddButton("btnSaveConfig", tr("Save Sess&ion"));
    btnView_ = AddButton("btnView", tr("&View"));
    btnOpenFolder_ = AddButton("btnOpenFolder", tr("Open &Folder"));
    btnStop_->setEnabled(false);
    btnView_->setEnabled(false);
    btnOpenFolder_->setEnabled(false);
    btnOpenFolder_->setToolTip(tr("Show the folder that holds the exported file"));
    btnClose_->setToolTip(tr("Close wizard and see import results"));
    btnClose_->setDefault(true);
    connect(back, &QPushButton::clicked, this, [this] { RaiseBack(); });
    connect(btnStop_, &QPushButton::clicked, this, [this] { Stop(); });
    connect(btnClose_, &QPushButton::clicked, this, [this] { CloseAsked(); });
    connect(btnSaveConfig_, &QPushButton::clicked, this, [this] {
        if (onSaveSession_) onSaveSession_();
    });
    connect(btnView_, &QPushButton::clicked, this, [this] {
        if (onView_) onView_();
    });
    connect(btnOpenFolder_, &QPushButton::clicked, this, [this] {
        if (onOpenFolder_) onOpenFolder_();
    });
}

void TConvertDlg::KeepPercentRoom() {
    for (const char* name : {"lblPercent", "lblBatchPercent"})
        if (auto* label = findChild<QLabel*>(name)) {
            label->setMinimumWidth(label->fontMetrics().horizontalAdvance("100 %") +
                                   label->fontMetrics().averageCharWidth());
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
}

void TConvertDlg::EnterRunning() {
    running_ = true;
    for (const char* name : {"btnBack", "btnClose", "btnSaveConfig", "btnView", "btnOpenFolder"})
        findChild<QPushButton*>(name)->setEnabled(false);
    btnStop_->setEnabled(true);
    // Esc and Enter reach Stop while the run lasts.
    btnStop_->setDefault(true);
    btnStop_->setFocus();
}

void TConvertDlg::LeaveRunning() {
    running_ = false;
    for (const char* name : {"btnBack", "btnClose", "btnSaveConfig", "btnView", "btnOpenFolder"})
        findChild<QPushButton*>(name)->setEnabled(true);
    btnStop_->setEnabled(false);
    btnClose_->setDefault(true);
    btnClose_->setFocus();
}

// onStop_ runs first, so a "Stopped" line written during that call is seen by the check below and
// not added twice. Only the last line is compared.
void TConvertDlg::Stop() {
    if (onStop_) onStop_();
    // The executor may have said so already through the page's output.
    if (auto* memo = findChild<QPlainTextEdit*>("memOutput"); memo && memo->document()->lastBlock().text() != "Stopped")
        memo->appendPlainText("Stopped");
    btnClose_->setEnabled(true);
}

void TConvertDlg::CloseAsked() { close(); }

void TConvertDlg::closeEvent(QCloseEvent* event) {
    // Close, Esc and the window's own button ask alike; a page the wizard closes behind another
    // one does not.
    if (!running_ && isVisible() && onCloseQuery_) {
        bool allow = true;
        onCloseQuery_(allow);
        if (!allow) {
            event->ignore();
            return;
        }
    }
    TWizardDlg::closeEvent(event);
}

}  // namespace mt::ui
