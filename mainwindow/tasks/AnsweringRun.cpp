#include "AnsweringRun.h"

#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <thread>

void subRunAnswering(const std::function<void()>& work) {
    QEventLoop loop;
    std::exception_ptr failure;
    // The loop outlives the worker (joined below), so its quit may be posted at any time; one
    // posted before exec() starts is served by it.
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
