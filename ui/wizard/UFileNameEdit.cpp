#include "ui/wizard/UFileNameEdit.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <filesystem>

namespace mt::ui {

TFileNameEdit::TFileNameEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), browse_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_, 1);
    layout->addWidget(browse_);
    browse_->setText("...");
    browse_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse_->setToolTip(tr("Browse"));
    browse_->setAccessibleName(tr("Browse"));
    setFocusProxy(edit_);
    connect(edit_, &QLineEdit::textChanged, this, [this] { emit changed(); });
    connect(browse_, &QToolButton::clicked, this, [this] { Browse(); });
}

void TFileNameEdit::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const QString name = accessibleName();
    if (name.isEmpty()) return;
    edit_->setAccessibleName(name);
    browse_->setAccessibleName(tr("Browse for %1").arg(name));
}

std::string TFileNameEdit::FileName() const { return edit_->text().toStdString(); }

void TFileNameEdit::SetFileName(const std::string& name) {
    const QString text = QString::fromStdString(name);
    // setText would clear the undo history and move the cursor to the end even for an equal text,
    // so that case leaves early.
    if (edit_->text() == text) return;
    edit_->setText(text);
}

void TFileNameEdit::CompleteExtension() {
    if (mode_ == TMode::fmFolder || defaultExt_.empty()) return;
    const std::string name = FileName();
    const std::filesystem::path path(name);
    if (path.filename().empty() || path.filename() == "." || path.filename() == ".." || path.has_extension()) return;
    SetFileName(name + "." + defaultExt_);
}

void TFileNameEdit::SetTypingEnabled(bool enabled) { edit_->setReadOnly(!enabled); }

QString TFileNameEdit::ToQtFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList names;
    // Walks over pairs of description and patterns: "A|*.x;*.y|B|*.z" is read as parts 0 and 1,
    // then 2 and 3. A last description without patterns is kept alone.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        const QString patterns = i + 1 < parts.size() ? parts[i + 1].trimmed().replace(';', ' ') : QString();
        // The dialog takes the patterns from the parentheses of the name.
        if (!patterns.isEmpty()) {
            // Drops the bracketed list the description already has, so that it isn't doubled:
            // "Excel files (*.xls,*.xlsx)" with "*.xls;*.xlsx" becomes "Excel files (*.xls
            // *.xlsx)".
            const qsizetype open = name.lastIndexOf('(');
            if (open >= 0) name = name.left(open).trimmed();
            name += " (" + patterns + ")";
        }
        if (!name.isEmpty()) names << name;
    }
    return names.join(";;");
}

void TFileNameEdit::Browse() {
    const QString current = edit_->text();
    QString chosen;
    if (mode_ == TMode::fmFolder) {
        chosen = QFileDialog::getExistingDirectory(this, title_, current);
    } else {
        QFileDialog dialog(this, title_, current, ToQtFilter(filter_));
        dialog.setAcceptMode(mode_ == TMode::fmSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(mode_ == TMode::fmSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The existing-file question belongs to the page ("Replace Existing File").
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!defaultExt_.empty()) dialog.setDefaultSuffix(QString::fromStdString(defaultExt_));
        if (!current.isEmpty()) dialog.selectFile(current);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    // A cancelled dialog leaves chosen empty, and the field then keeps its name.
    if (!chosen.isEmpty()) edit_->setText(chosen);
}

}  // namespace mt::ui
