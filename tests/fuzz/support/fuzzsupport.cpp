#include "fuzzsupport.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/binpreset/hmx/hmxregistration.h"
#include "tebik/binpreset/tkro/tkroregistration.h"
#include "tebik/config/dcruniversal.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QtEndian>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace ZuvFuzz {

namespace {

void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(message));
        std::abort();
    }
    if (qEnvironmentVariableIsSet("ZUV_FUZZ_LOG"))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int gArgc = 1;
char gName[] = "zuv_fuzz";
char *gArgv[] = {gName, nullptr};

bool prepare()
{
    static bool done = false;
    if (done)
        return false;
    done = true;
    qputenv("TZ", "UTC");
    qputenv("LC_ALL", "C.UTF-8");
    qInstallMessageHandler(quietHandler);
    QLocale::setDefault(QLocale::c());
    return true;
}

} // namespace

void init()
{
    if (prepare())
        new QCoreApplication(gArgc, gArgv); // lives as long as the process
}

void initGui()
{
    if (!prepare())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(gArgc, gArgv);
}

void deleteDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const Tebil::DCRUniversal &repository()
{
    static const std::unique_ptr<Tebil::DCRUniversal> repo = [] {
        init();
        Tebik::registerPresetConversion();
        Tebik::registerXwBinaryMappers();
        Tebik::registerHmxBinaryMappers();
        Tebik::registerTkroAndDaBinaryMappers();
        return std::make_unique<Tebil::DCRUniversal>();
    }();
    return *repo;
}

void readModel(QAbstractItemModel *model)
{
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column)
            model->data(model->index(row, column));
    }
}

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

QList<QByteArray> records(const uint8_t *data, size_t size)
{
    QList<QByteArray> out;
    size_t pos = 0;
    while (pos + 2 <= size) {
        const size_t length = qFromLittleEndian<quint16>(data + pos);
        pos += 2;
        const size_t take = qMin(length, size - pos);
        out.append(QByteArray(reinterpret_cast<const char *>(data + pos), int(take)));
        pos += take;
    }
    return out;
}

QByteArray joinRecords(const QList<QByteArray> &parts)
{
    QByteArray out;
    for (const QByteArray &part : parts) {
        char head[2];
        qToLittleEndian<quint16>(quint16(part.size()), head);
        out.append(head, 2);
        out.append(part);
    }
    return out;
}

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace ZuvFuzz

/*
 * libFuzzer calls this once before the search, outside its time limit. One
 * empty input here runs each target's one-time set-up (the application
 * object, the device descriptions, working databases), which would otherwise
 * fall into the first timed input and, on a busy machine, exceed the limit.
 */
// Weak: the seed writer links this library too and has no target of its own.
#pragma weak LLVMFuzzerTestOneInput
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static const uint8_t nothing = 0;
    if (&LLVMFuzzerTestOneInput != nullptr)
        LLVMFuzzerTestOneInput(&nothing, 0);
    return 0;
}
