#pragma once
// For tests of forms that run modally (exec): acts on the next modal window of the given class as
// soon as it is shown, from a timer, so the test plays the user without blocking.
//
//   shell::subWhenModal<frmErrorReport>([](frmErrorReport* w) { w->cmdCancel->click(); });
//   shell::subReportError(...);  // returns once the window above was closed
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace shell {

template <typename Window> void subWhenModal(std::function<void(Window*)> user) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, user] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        user(window);
    });
    timer->start();
}

} // namespace shell
