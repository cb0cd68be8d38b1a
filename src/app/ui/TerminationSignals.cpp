#include "TerminationSignals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The pair's write end for the handler; -1 while no object listens.
volatile sig_atomic_t writeEnd = -1;
int pair[2] = {-1, -1};

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int)
{
    const int fd = writeEnd;
    if (fd < 0)
        return;
    const char byte = 1;
    // Nothing to do when the pair is full: a byte is waiting already.
    const ssize_t written = ::write(fd, &byte, 1);
    (void)written;
}

} // namespace

TerminationSignals::TerminationSignals(QWidget& window) : QObject(&window), window_(window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
        return;
    writeEnd = pair[1];
    notifier_ = new QSocketNotifier(pair[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::arrived);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    for (const int signal : kSignals)
        std::signal(signal, SIG_DFL);
    writeEnd = -1;
    for (int& fd : pair) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::arrived()
{
    char bytes[16];
    while (::read(pair[0], bytes, sizeof bytes) > 0) {
    }
    // Boxes and dialogs first: each runs a loop of its own that the window's
    // close would wait for.
    for (int open = 0; open < 16; ++open) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == &window_)
            break;
        modal->close();
        if (modal->isVisible())
            modal->hide();
    }
    window_.close();
}
