#pragma once
// Window tests: what a screen reader finds in a window through the accessibility interface. Every
// input a user can reach must say what it is: a name of its own, not its current value, and not
// the name of another input beside it.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QMap>
#include <QObject>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

namespace mt::test {

inline bool IsAccessibleInput(QAccessible::Role role) {
    switch (role) {
        case QAccessible::EditableText:
        case QAccessible::ComboBox:
        case QAccessible::SpinBox:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::PushButton:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::ButtonDropGrid:
        case QAccessible::Slider:
        case QAccessible::Table:
        case QAccessible::Tree:
        case QAccessible::List: return true;
        default: return false;
    }
}

// Inputs whose value is what the user entered or chose (a list's value is only its name again).
inline bool HasAccessibleValue(QAccessible::Role role) {
    return role == QAccessible::EditableText || role == QAccessible::ComboBox || role == QAccessible::SpinBox ||
           role == QAccessible::Slider;
}

namespace detail {

// The input's object name, or its nearest named owner's and its role.
inline QString Where(QAccessibleInterface* node) {
    QObject* object = node->object();
    if (object && !object->objectName().isEmpty()) return object->objectName();
    for (QObject* owner = object ? object->parent() : nullptr; owner; owner = owner->parent())
        if (!owner->objectName().isEmpty()) return owner->objectName() + QString("/role %1").arg(node->role());
    return QString("role %1").arg(node->role());
}

// The inputs shown, depth first; an input's own parts (an editable box's text, a list's rows) are
// read through the input and are not inputs of their own.
inline void CollectInputs(QAccessibleInterface* node, std::vector<QAccessibleInterface*>& inputs, int depth) {
    if (!node || !node->isValid() || depth > 40) return;
    if (node->state().invisible) return;
    if (IsAccessibleInput(node->role())) {
        inputs.push_back(node);
        return;
    }
    for (int i = 0; i < node->childCount(); ++i) CollectInputs(node->child(i), inputs, depth + 1);
}

}  // namespace detail

// One line per fault of the window's visible inputs; empty when a screen reader can tell them all apart.
inline std::vector<std::string> AccessibilityFaults(QWidget* window) {
    std::vector<std::string> faults;
    std::vector<QAccessibleInterface*> inputs;
    detail::CollectInputs(QAccessible::queryAccessibleInterface(window), inputs, 0);
    QMap<QString, QString> named;  // name -> where it was first seen
    for (QAccessibleInterface* input : inputs) {
        const QString where = detail::Where(input);
        const QString name = input->text(QAccessible::Name).trimmed();
        const QString value = input->text(QAccessible::Value).trimmed();
        if (name.isEmpty()) {
            faults.push_back(where.toStdString() + ": no name");
            continue;
        }
        if (HasAccessibleValue(input->role()) && !value.isEmpty() && name == value)
            faults.push_back(where.toStdString() + ": named after its value \"" + value.toStdString() + "\"");
        if (named.contains(name))
            faults.push_back(where.toStdString() + ": the name \"" + name.toStdString() + "\" of " +
                             named.value(name).toStdString());
        else named.insert(name, where);
    }
    return faults;
}

}  // namespace mt::test
