#include "unixsignals.h"

#include "fileio/safefile.h"
#include "platform/platform.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

void onSignal(int sig)
{
    const int savedErrno = errno;  // the interrupted code may be about to read it
    const char byte = 1;
    // Only async-signal-safe work here: the event loop does the rest. A full
    // socket already holds a request; one that cannot be written to at all
    // leaves nobody to close the window, so the signal ends the program, as
    // it would by default, without leaving a save's temporary file behind.
    if (::write(g_pipe[0], &byte, 1) < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        SafeFile::endBySignal(sig);
    errno = savedErrno;
}

}  // namespace

void installTerminationHandlers()
{
    if (g_pipe[0] >= 0)
        return;
    // Non-blocking: a handler must never wait for the loop it interrupted.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        SafeFile::removeTemporariesOnSignals();
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
}

void closeOnTerminationSignals(QWidget *window)
{
    installTerminationHandlers();
    if (g_pipe[0] < 0)
        return;
    auto *notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, window);
    QPointer<QWidget> target(window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [target] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(g_pipe[1], &byte, 1);
        // Open dialogs end as cancelled first; then the window closes the
        // way its close box does, unless the program is quitting anyway.
        Platform::requestTermination([target] {
            if (target && !Platform::quitRequested())
                target->close();
        });
    });
}
