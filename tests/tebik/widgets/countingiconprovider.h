#pragma once
// An icon factory for tests: monochrome SVG icons from the embedded
// resources, counting what it is asked for.

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/monosvgiconengine.h"

#include <QFile>
#include <QIcon>
#include <QStringList>

namespace WidgetsTest {

struct ProviderLog
{
    QStringList svgRequests;
    QList<QPair<int, bool>> numberRequests;
    int muteRequests = 0;
    int destroyed = 0;
};

inline QByteArray embeddedSvg(const QString &name)
{
    QFile file(QStringLiteral(":/icons-svg/%1.svg").arg(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CountingIconProvider : public Tebik::GlobalStyleParams::IconProvider
{
public:
    explicit CountingIconProvider(ProviderLog *log)
        : mLog(log)
    {
    }
    ~CountingIconProvider() override { ++mLog->destroyed; }

    QIcon pixmapIcon(const QString &, int, const QString &) override { return {}; }
    QIcon svgIcon(const QString &name, int variant, const QString &onName) override
    {
        mLog->svgRequests << QStringLiteral("%1/%2/%3").arg(name).arg(variant).arg(onName);
        const Tebik::MonoSvgIconEngine::ColourMap colours{{QIcon::Normal, QColor(Qt::white)}};
        return QIcon(new Tebik::MonoSvgIconEngine(embeddedSvg(name), onName.isEmpty() ? QByteArray() : embeddedSvg(onName),
                                                  colours, {}));
    }
    QIcon muteIcon() override
    {
        ++mLog->muteRequests;
        return svgIcon(QStringLiteral("list"), 0, QString());
    }
    QIcon numberIcon(int number, bool variant) override
    {
        mLog->numberRequests << qMakePair(number, variant);
        QPixmap pixmap(8, 8);
        pixmap.fill(QColor::fromHsv(number % 360, 255, 255));
        return QIcon(pixmap);
    }

private:
    ProviderLog *mLog;
};

/*!
 * The provider the style object keeps between tests logs here, so that a
 * later test never reaches the log of one that has ended.
 */
inline ProviderLog &lastingLog()
{
    static ProviderLog log;
    return log;
}

//! Ends a test that installs providers with logs of its own by installing one with the lasting log.
struct LeaveLastingProvider
{
    LeaveLastingProvider() = default;
    LeaveLastingProvider(const LeaveLastingProvider &) = delete;
    LeaveLastingProvider &operator=(const LeaveLastingProvider &) = delete;
    ~LeaveLastingProvider()
    {
        if (Tebik::GlobalStyleParams *params = Tebik::GlobalStyleParams::instance())
            params->applyStyle(QString(), QString(), std::make_unique<CountingIconProvider>(&lastingLog()));
    }
};

} // namespace WidgetsTest
