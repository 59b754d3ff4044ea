#include "core/utils/detached.h"

#include <QDebug>

#include <exception>

namespace dovrenta {

namespace {

QCoro::Task<> logFailure(QCoro::Task<> task, const char* what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        qWarning().noquote() << what << "failed:" << error.what();
    } catch (...) {
        qWarning().noquote() << what << "failed.";
    }
}

} // namespace

void detached(QCoro::Task<> task, const char* what)
{
    logFailure(std::move(task), what);
}

} // namespace dovrenta
