#pragma once
// A file or folder name field with a browse button beside it.
#include <QWidget>
#include <string>

class QLineEdit;
class QToolButton;

namespace mt::ui {

class TFileNameEdit : public QWidget {
    Q_OBJECT
public:
    enum class TMode { fmSave, fmOpen, fmFolder };
    explicit TFileNameEdit(QWidget* parent = nullptr);

    std::string FileName() const;
    void SetFileName(const std::string& name);
    // "Excel files (*.xls,*.xlsx)|*.xls;*.xlsx": description and patterns, as the session kinds give them.
    void SetFilter(const std::string& filter) { filter_ = filter; }
    const std::string& Filter() const { return filter_; }
    void SetDefaultExt(const std::string& ext) { defaultExt_ = ext; }
    const std::string& DefaultExt() const { return defaultExt_; }
    // A file name without an extension gets "." + the default one, as a save dialog would give it.
    void CompleteExtension();
    void SetMode(TMode mode) { mode_ = mode; }
    // Off: the name can only be chosen with the browse button.
    void SetTypingEnabled(bool enabled);
    void SetDialogTitle(const QString& title) { title_ = title; }
    QLineEdit* LineEdit() const { return edit_; }
    QToolButton* BrowseButton() const { return browse_; }

    // "A|*.x;*.y|B|*.z" as the file dialog's "A (*.x *.y);;B (*.z)".
    static QString ToQtFilter(const std::string& filter);

signals:
    void changed();

protected:
    // The field and its button are named after the whole, as its label names it.
    void showEvent(QShowEvent* event) override;

private:
    void Browse();

    QLineEdit* edit_;
    QToolButton* browse_;
    std::string filter_;
    std::string defaultExt_;
    TMode mode_ = TMode::fmSave;
    QString title_;
};

}  // namespace mt::ui
