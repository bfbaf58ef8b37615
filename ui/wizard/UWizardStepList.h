#pragma once
// The step list on the left of every wizard page: the steps' names in order, the current one
// marked, its comment as the tool tip.
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

namespace mt::ui {

class TWizardStepList : public QWidget {
    Q_OBJECT
public:
    explicit TWizardStepList(QWidget* parent = nullptr);

    void SetSteps(const std::vector<std::pair<std::string, std::string>>& steps);
    void SetCurrent(int index);
    int Current() const { return current_; }
    int Count() const { return static_cast<int>(steps_.size()); }
    std::string StepName(int index) const { return steps_.at(index).first; }
    std::string StepComment(int index) const { return steps_.at(index).second; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int RowHeight() const;
    std::vector<std::pair<std::string, std::string>> steps_;
    int current_ = -1;
};

}  // namespace mt::ui
