/*
 * Keeps a row of radio buttons whose ids in the button group equal their positions in items_, so
 * an index serves both.
 */
#include "ui/wizard/URadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

namespace mt::ui {

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
    new QHBoxLayout(this);
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // A switch toggles two buttons, one off and one on; reacting to the checked one gives a
        // single signal. Clearing the choice emits none.
        if (checked) emit changed();
    });
}

void TRadioGroup::SetItems(const QStringList& items) {
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    items_ = items;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // Built from the group's own name, which must be set beforehand: "rgFileType" gives
        // "rgFileType0" and "rgFileType1".
        button->setObjectName(objectName() + QString::number(i));
        button->setAccessibleName(items[i]);
        group_->addButton(button, i);
        layout()->addWidget(button);
    }
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
    if (index < 0 || index >= items_.size()) {
        if (QAbstractButton* b = group_->checkedButton()) {
            // An exclusive group does not let its checked button be unchecked, so exclusivity is
            // lifted for a moment.
            group_->setExclusive(false);
            b->setChecked(false);
            group_->setExclusive(true);
        }
        return;
    }
    group_->button(index)->setChecked(true);
}

bool TRadioGroup::SelectText(const QString& text) {
    const int index = static_cast<int>(items_.indexOf(text));
    if (index < 0) return false;
    SetItemIndex(index);
    return true;
}

}  // namespace mt::ui
