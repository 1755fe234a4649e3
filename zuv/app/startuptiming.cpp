#include "zuv/app/startuptiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#ifdef Q_OS_LINUX
#include <ctime>
#include <unistd.h>
#endif

namespace Zuv::StartupTiming {

namespace {

struct Clock
{
    Clock()
    {
        const QByteArray value = qgetenv("ZUV_STARTUP_TIMING");
        on = !value.isEmpty() && value != "0";
        quit = value == "quit";
        if (!on)
            return;
        sinceStart.start();
        startOffsetMs = processAgeMs();
        // The first phase runs from the process's start.
        previous = -qint64(startOffsetMs * 1e6);
    }

    //! How long the process has run before this call, from the kernel's start time; 0 where unknown.
    static double processAgeMs()
    {
#ifdef Q_OS_LINUX
        QFile stat(QStringLiteral("/proc/self/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return 0.0;
        const QByteArray line = stat.readAll();
        // The command name may hold blanks: fields count from after its closing parenthesis.
        const int close = line.lastIndexOf(')');
        if (close < 0)
            return 0.0;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // Field 22 of the line (start time in clock ticks since boot) is the 20th after the name.
        if (fields.size() < 20)
            return 0.0;
        bool ok = false;
        const double ticks = fields.at(19).toDouble(&ok);
        const long perSecond = sysconf(_SC_CLK_TCK);
        timespec now{};
        if (!ok || perSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
            return 0.0;
        const double age = (double(now.tv_sec) + now.tv_nsec * 1e-9 - ticks / double(perSecond)) * 1000.0;
        return age > 0.0 ? age : 0.0;
#else
        return 0.0;
#endif
    }

    bool on = false;
    bool quit = false;
    QElapsedTimer sinceStart;
    qint64 previous = 0;
    double startOffsetMs = 0.0;
};

Clock &clock()
{
    static Clock c;
    return c;
}

class FirstPaintWatcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The paint in progress ends first; the mark counts from its start.
            mark("main window painted");
            // The first paint may come before the event loop runs (the splash screen waits for the
            // window), when a quit would be lost: ask again every turn until one ends the loop.
            if (clock().quit) {
                auto *again = new QTimer(qApp);
                again->setInterval(0);
                QObject::connect(again, &QTimer::timeout, qApp, &QCoreApplication::quit);
                again->start();
            }
            deleteLater();
        }
        return false;
    }
};

} // namespace

bool enabled()
{
    return clock().on;
}

void mark(const char *phase)
{
    Clock &c = clock();
    if (!c.on)
        return;
    const qint64 now = c.sinceStart.nsecsElapsed();
    std::fprintf(stderr, "startup %-32s %8.1f ms   %8.1f ms since process start\n", phase,
                 double(now - c.previous) * 1e-6, c.startOffsetMs + double(now) * 1e-6);
    std::fflush(stderr);
    c.previous = now;
}

void watchFirstPaint(QWidget *window)
{
    if (!clock().on || !window)
        return;
    window->installEventFilter(new FirstPaintWatcher(window));
}

} // namespace Zuv::StartupTiming
