#pragma once
// A UI package finds, by name, the controls one area of a wizard needs on a form and holds them.
// A required control that is missing is a fault of the form and stops the page from opening.
#include <QWidget>
#include <memory>
#include <string>

#include "base/UClassRegistry.h"
#include "base/UErrors.h"

namespace mt::ui {

class TUIPackage : public TObject {
public:
    std::string ClassName() const override { return "TUIPackage"; }
    virtual void Init(QWidget* form) = 0;

    // Raises "Can not find '<name>' in '<form>'" when the form has no such control.
    template <typename T>
    static T* Find(QWidget* form, const char* name) {
        T* control = FindOptional<T>(form, name);
        if (!control)
            throw Exception(std::string("Can not find '") + name + "' in '" + form->objectName().toStdString() + "'");
        return control;
    }
    // Null when the form has no such control: the view skips it.
    template <typename T>
    static T* FindOptional(QWidget* form, const char* name) {
        return form ? form->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
};

// An area a session kind does not have: it finds nothing.
class TPartUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TPartUIPackage"; }
    void Init(QWidget*) override {}
};

}  // namespace mt::ui
