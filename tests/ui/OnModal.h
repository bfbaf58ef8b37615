#pragma once
// Window tests: runs an action on a modal window of a class once it is up.
#include <QApplication>
#include <QTimer>
#include <functional>

namespace mt::test {

// Runs act on the first modal window of class T once it is up (act must close it); gives up with
// the object, so a window that never comes leaves nothing behind.
template <class T>
class OnModal {
public:
    explicit OnModal(std::function<void(T*)> act) {
        QObject::connect(&timer_, &QTimer::timeout, [this, act = std::move(act)] {
            auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible()) return;
            timer_.stop();
            ++seen_;
            act(modal);
        });
        timer_.start(5);
    }
    int Seen() const { return seen_; }

private:
    QTimer timer_;
    int seen_ = 0;
};

}  // namespace mt::test
