#pragma once
// The destination set controllers: one destination (a file page), or a container of many.
#include <functional>
#include <memory>
#include <string>

#include "engine/UConvertSessionObjectFactory.h"
#include "ui/wizard/UDataConvertController.h"

namespace mt::ui {

class TDestFileUIPackage;

// The destination type's part of a file page: told when the file name changes and when the
// source offers its name.
class TFileExportController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TFileExportController"; }
    virtual void FileNameChanged(const std::string&) {}
    virtual void SourceChanged(const std::string&) {}
};

// The file name and encoding of a file destination.
class TDestFileController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TDestFileController"; }
    void InitUI() override;
    void UpdateView() override;
    void UpdateOptions() override;
    std::string FileName() const;
    // Puts a name made from the source's (or "query") into the field, in the current file's folder.
    void Suggest(const std::string& sourceName);
    // Called with every new file name: typed, chosen, loaded or suggested.
    std::function<void(const std::string&)> onFileName;

    // "Order Items/2024" -> "order items_2024.xls".
    static std::string SuggestedName(const std::string& sourceName, const std::string& defaultExt);
};

// A file destination: the file part and the destination type's export part.
class TFileDestController : public TDataConvertController, public TTypedObject {
public:
    std::string ClassName() const override { return "TFileDestController"; }
    void SetRoleType(const std::string& type, const std::string& setKind) override;
    void InitUIForSubControllers() override;
    void SetOptions(TDataConvertModel* options) override;
    // The file the run writes.
    std::string ResultPath() const;
    // The source's name becomes the suggested file and the offered sheet.
    void SourceChanged(const std::string& sourceName);
    TDestFileController* File() const { return file_.get(); }
    TFileExportController* Export() const { return export_.get(); }

private:
    std::string destType_;
    std::unique_ptr<TDestFileController> file_;
    std::unique_ptr<TFileExportController> export_;
};

class TDestSetController : public TDataConvertController, public TTypedObject {
public:
    std::string ClassName() const override { return "TDestSetController"; }
    void SetRoleType(const std::string& type, const std::string&) override { destType_ = type; }
    // The source set, whose item names the destination offers.
    void SetSourceSetOptions(TDataConvertModel* sourceSet) { sourceSet_ = sourceSet; }
    // The file or folder the run writes; empty when there is none.
    virtual std::string ResultPath() const { return {}; }
    // Opens the result with the desktop's program for it, or says that there is none.
    void ViewResult();
    // Shows the folder that holds the result (a folder result itself).
    void OpenResultFolder();
    // The source changed: the page offers names from it.
    virtual void SourceChanged() {}

protected:
    std::string destType_;
    TDataConvertModel* sourceSet_ = nullptr;
};

class T1ItemDestSetController : public TDestSetController {
public:
    std::string ClassName() const override { return "T1ItemDestSetController"; }
    void SetRoleType(const std::string& type, const std::string& setKind) override;
    void InitUIForSubControllers() override;
    void SetOptions(TDataConvertModel* options) override;
    std::string ResultPath() const override;
    void SourceChanged() override;
    TDataConvertController* Dest() const { return dest_.get(); }

private:
    std::unique_ptr<TDataConvertController> dest_;
};

class TNItemDestSetController : public TDestSetController {
public:
    std::string ClassName() const override { return "TNItemDestSetController"; }
    void SetRoleType(const std::string& type, const std::string& setKind) override;
    void InitUIForSubControllers() override;
    void SetOptions(TDataConvertModel* options) override;
    std::string ResultPath() const override;
    TDataConvertController* Contain() const { return contain_.get(); }

private:
    std::unique_ptr<TDataConvertController> contain_;
};

// Opens a file or folder with the desktop's default program; false when the desktop has none.
bool OpenWithDesktop(const std::string& path);
// Stands in for the desktop while set (tests); an empty opener restores it.
void SetDesktopOpener(std::function<bool(const std::string& path)> opener);

}  // namespace mt::ui
