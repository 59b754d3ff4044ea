/*
 * Carries SIGINT and SIGTERM from the signal handler to the event loop through a socket pair:
 * onSignal writes the signal number as one byte, the notifier wakes readPending, and that emits
 * received.
 */
#include "termination_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace dovrenta::sandbox {

namespace {

// Written by the signal handler, read on the event loop.
int signalPipe[2] = { -1, -1 };

void onSignal(int signalNumber)
{
    // A handler can interrupt code at almost any point, so it keeps to write(), which is
    // async-signal-safe.
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        qFatal("cannot create the signal pipe");
    }
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // Default handling returns before the descriptors close; otherwise a late signal could write
    // to a closed or reused one.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void TerminationSignals::readPending()
{
    char byte = 0;
    // Takes one byte per activation; the notifier fires again while more are waiting.
    if (::read(signalPipe[1], &byte, 1) == 1) {
        Q_EMIT received(int(byte));
    }
}

} // namespace dovrenta::sandbox

#include "moc_termination_signals.cpp"
