#pragma once
// A titled group of radio buttons chosen by index, the way option lists of the pages are kept.
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace mt::ui {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    void SetItems(const QStringList& items);
    QStringList Items() const { return items_; }
    int ItemIndex() const;
    // -1 clears the choice.
    void SetItemIndex(int index);
    QString ItemText() const { return ItemIndex() < 0 ? QString() : items_[ItemIndex()]; }
    // Selects the item of that text; false when there is none.
    bool SelectText(const QString& text);

signals:
    void changed();

private:
    QButtonGroup* group_;
    QStringList items_;
};

}  // namespace mt::ui
