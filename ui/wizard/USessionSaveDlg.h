#pragma once
// "Save Session": the file a session is saved in, checked before the dialog closes.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

namespace Ui {
class SessionSaveDlg;
}

namespace mt {
class TTaskSession;
}

namespace mt::ui {

class TSessionSaveDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSessionSaveDlg(const TTaskSession& session, QWidget* parent = nullptr);
    ~TSessionSaveDlg() override;

    // The checked file name once the dialog was confirmed.
    std::string FileName() const;
    // Whether the user asked for a batch file too.
    bool MakeBatchFile() const { return makeBatchFile_; }
    // The batch-file command, once the program offers it; the button stays hidden until then.
    static void SetBatchFileOffered(bool offered);

    // The checks of OK: a name, a folder, an extension, a file that exists or can be made.
    bool CheckAndAccept(bool makeBatchFile);

private:
    std::unique_ptr<Ui::SessionSaveDlg> ui_;
    std::string defaultExt_;
    bool makeBatchFile_ = false;
};

}  // namespace mt::ui
