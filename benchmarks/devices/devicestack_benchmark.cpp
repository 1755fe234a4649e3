// The device stack at scale: a device manager finding and keeping in step
// simulated devices that device hosts serve over real UDP on loopback, one
// host per device, each on its own address (250 a block from 127.0.10.1:
// 127.0.10.1-250, 127.0.11.1-250, ...; the manager listens on 127.0.3.254).
// The devices are a mix of the three families: DA amplifiers, amplifier
// modules and speaker modules.
//
// Every case runs once (one iteration) and reports its times in ms as
// counters. "--soak SECONDS [--soak-devices N]" runs the soak (64 devices
// unless N is given) instead of the cases.
#include "tebik/dsp/kernels/openmpwaitpolicy.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/transport/ipdataexchanger.h"
#include "tebik/protocol/v2/livecmdgroup.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/hmxmockdevice.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebil/mock/mockdevicehost.h"
#include "tebil/mock/virtualdevicespec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QNetworkAddressEntry>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>
#include <cstdlib>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <vector>

void zuvRegisterLibraries();

namespace {

using Tebil::AbstractSyncManager;
using Tebil::SyncCategory;

// The stack's own timings, as the application runs them.
constexpr int RetryIntervalMs = 3000;
constexpr int OnlineTimeoutMs = 5000;
//! A start-up that takes longer has failed.
constexpr int StartTimeoutMs = 120000;

QHostAddress deviceAddress(int i)
{
    return QHostAddress(QStringLiteral("127.0.%1.%2").arg(10 + i / 250).arg(1 + i % 250));
}

const QHostAddress &managerAddress()
{
    static const QHostAddress address(QStringLiteral("127.0.3.254"));
    return address;
}

const Tebil::DCRUniversal &repo()
{
    static const Tebil::DCRUniversal r;
    return r;
}

Tebik::TIAddr nameAddr()
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")};
}

/*!
 * Runs the event loop until pred holds or ms have passed; returns pred().
 * The condition is looked at every 5 ms, not after every event: with
 * hundreds of devices looking at it would cost more than the stack.
 */
bool runUntil(const std::function<bool()> &pred, int ms)
{
    if (pred())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (pred())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(std::max(0, ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    return pred();
}

void runFor(int ms)
{
    runUntil([] { return false; }, ms);
}

//! Resident memory in KiB.
long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

/*!
 * Heap bytes in use in KiB, -1 where the C library does not tell. Resident
 * memory also moves with what the allocator keeps free; this tells a leak
 * from a heap that only holds on to freed pages.
 */
long heapInUseKiB()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    return long(mallinfo2().uordblks / 1024);
#else
    return -1;
#endif
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = size_t(p * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

/*!
 * N simulated devices on their hosts and a manager polling them. Device i is
 * a DA amplifier, an amplifier module or a speaker module by i modulo 3.
 *
 * The hosts and their devices live on threads of their own, host i on thread
 * i modulo HostThreads, as real devices do their work apart from the
 * application: the manager's event loop then waits on the manager's sockets
 * and timers alone and the figures are those of the stack, not of a
 * thousand simulated devices sharing its thread.
 */
class Installation
{
public:
    static constexpr int HostThreads = 4;

    //! dropPercent of each host's command answers are lost, by generators seeded with seed.
    explicit Installation(int count, int dropPercent = 0, unsigned seed = 1)
        : mDevices(size_t(count))
        , mHosts(size_t(count))
    {
        for (int t = 0; t < std::min(count, HostThreads); ++t) {
            mThreads.push_back(std::make_unique<QThread>());
            mThreads.back()->start();
            mContexts.push_back(std::make_unique<QObject>());
            mContexts.back()->moveToThread(mThreads.back().get());
        }
        // One thread after the other: what the devices share is set up without a race.
        for (int t = 0; t < threadCount(); ++t)
            runIn(t, [&] { createHosts(t, dropPercent, seed); });
        for (int i = 0; i < count; ++i) {
            mNames.push_back(QStringLiteral("%1 (%2, type %3)")
                                 .arg(mDevices[size_t(i)]->name(), deviceAddress(i).toString())
                                 .arg(int(mDevices[size_t(i)]->deviceData().deviceTypeId())));
            mUniqueIds.push_back(mDevices[size_t(i)]->uniqueId());
        }

        mManager = std::make_unique<Tebil::DeviceManager>(&repo(), managerAddress());
        QNetworkAddressEntry entry;
        entry.setIp(managerAddress());
        entry.setNetmask(QHostAddress(QStringLiteral("255.0.0.0")));
        entry.setBroadcast(QHostAddress(QStringLiteral("127.255.255.255")));
        Tebik::IpDataExchanger *exchanger = mManager->ipExchanger();
        exchanger->setInterfaceLister([entry] {
            return QList<Tebik::IpDataExchanger::LocalInterface>{{QStringLiteral("bench"), entry}};
        });
        QList<QHostAddress> targets;
        for (int i = 0; i < count; ++i)
            targets.append(deviceAddress(i));
        exchanger->setDevicePort(mPort);
        exchanger->setDiscoveryTargets(targets);
        exchanger->setOnlineTimeoutMs(OnlineTimeoutMs);
        mManager->setRetryIntervalMs(RetryIntervalMs);
        QObject::connect(mManager.get(), &Tebil::DeviceManager::deviceFound, [this](Tebik::Device *device) {
            // Every found device's live preset is held, as an open device view does.
            AbstractSyncManager *sync = mManager->syncManagerFor(device);
            if (sync && !mPresetHolds.count(sync)) {
                mPresetHolds.emplace(sync, Tebil::SyncCategoryHold({SyncCategory::Preset}, sync));
                mSyncManagers.push_back(sync);
                mSyncManagerOf.emplace(device->uniqueId(), sync);
            }
        });
    }


    ~Installation()
    {
        mPresetHolds.clear();
        mManager.reset();
        for (int t = 0; t < threadCount(); ++t) {
            runIn(t, [&] {
                for (size_t i = size_t(t); i < mHosts.size(); i += size_t(threadCount()))
                    mHosts[i].reset();
                for (size_t i = size_t(t); i < mDevices.size(); i += size_t(threadCount()))
                    mDevices[i].reset();
            });
        }
        for (auto &thread : mThreads) {
            thread->quit();
            thread->wait();
        }
        mContexts.clear();
        mFilterRandom.clear();
    }

    int threadCount() const { return int(mThreads.size()); }
    //! The thread of host and device i.
    int threadOf(int i) const { return i % threadCount(); }

    //! Runs f on host thread t and returns when it is done.
    void runIn(int t, const std::function<void()> &f)
    {
        QMetaObject::invokeMethod(mContexts[size_t(t)].get(), f, Qt::BlockingQueuedConnection);
    }

    void start() { mManager->initIpPolling(); }
    int count() const { return int(mHosts.size()); }

    int keptCommandCount()
    {
        int n = 0;
        for (int t = 0; t < threadCount(); ++t) {
            runIn(t, [&] {
                for (size_t i = size_t(t); i < mHosts.size(); i += size_t(threadCount()))
                    n += mHosts[i]->commands().size();
            });
        }
        return n;
    }

    int foundCount() const { return mManager->devices().size(); }

    //! How many found devices have every one of the categories InSync.
    int inSyncCount(std::initializer_list<int> categories) const
    {
        int n = 0;
        for (const AbstractSyncManager *sync : mSyncManagers) {
            if (std::all_of(categories.begin(), categories.end(), [sync](int c) {
                    return sync->linkState(c) == AbstractSyncManager::InSync;
                }))
                ++n;
        }
        return n;
    }

    bool allInSync(std::initializer_list<int> categories) const
    {
        return int(mSyncManagers.size()) == count() && inSyncCount(categories) == count();
    }

    Tebil::MockDeviceHost &host(int i) { return *mHosts[size_t(i)]; }
    Tebik::MockDevice &device(int i) { return *mDevices[size_t(i)]; }
    Tebil::DeviceManager &manager() { return *mManager; }

    //! The sync manager of the device the host i serves; null before it is found.
    AbstractSyncManager *syncManagerOf(int i) const
    {
        const auto found = mSyncManagerOf.find(mUniqueIds[size_t(i)]);
        return found == mSyncManagerOf.end() ? nullptr : found->second;
    }

    /*!
     * The devices left behind, on stderr: each one not found, and each held
     * category of a found one that is not InSync with its state.
     */
    void printStates() const
    {
        int left = 0;
        for (int i = 0; i < count(); ++i) {
            const QString &device = mNames[size_t(i)];
            const AbstractSyncManager *sync = syncManagerOf(i);
            QStringList states;
            if (!sync) {
                states << QStringLiteral("not found");
            } else {
                for (int c : sync->syncCategories()) {
                    if (sync->isHeld(c) && sync->linkState(c) != AbstractSyncManager::InSync)
                        states << QStringLiteral("%1 %2").arg(categoryName(c), stateName(sync->linkState(c)));
                }
            }
            if (states.isEmpty())
                continue;
            ++left;
            std::fprintf(stderr, "%s: %s\n", qPrintable(device), qPrintable(states.join(QStringLiteral(", "))));
        }
        std::fprintf(stderr, "%d of %d devices left behind, %d found\n", left, count(), foundCount());
    }

    static QString categoryName(int category)
    {
        static const char *const names[] = {"Connection", "PresetList",        "DeviceData",   "XoverPresetList",
                                            "Preset",     "CusConList",        "CusConDefinitions",
                                            "CusConValues", "Monitoring",      "PowerAmpPresetList"};
        return category >= 0 && category < int(std::size(names)) ? QString::fromLatin1(names[category])
                                                                  : QString::number(category);
    }

    static QString stateName(AbstractSyncManager::LinkState state)
    {
        return QString::fromLatin1(QMetaEnum::fromType<AbstractSyncManager::LinkState>().valueToKey(state));
    }

private:
    /*!
     * On host thread t: its devices and hosts, each amplifier module running
     * a user preset on a base preset (a fresh one runs none).
     */
    void createHosts(int t, int dropPercent, unsigned seed)
    {
        std::vector<Tebil::HmxMockDevice *> modules;
        for (size_t i = size_t(t); i < mHosts.size(); i += size_t(threadCount())) {
            Tebil::VirtualDeviceSpec spec = Tebil::defaultMockDeviceData(&repo());
            switch (i % 3) {
            case 0:
                spec.setTypeId(Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1}));
                break;
            case 1:
                spec.setTypeId(Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(140), {}));
                break;
            default:
                spec.setTypeId(Tebik::DeviceSpecMini(29, Tebik::DeviceTypeId(273), {1}));
                break;
            }
            spec.setName(QStringLiteral("Device %1").arg(i));
            mDevices[i] = spec.createDevice(false);
            auto host = std::make_unique<Tebil::MockDeviceHost>();
            // Every host on the port of the first, each on its own address.
            if (!host->bind(deviceAddress(int(i)), i == 0 ? 0 : mHosts.front()->port())) {
                std::fprintf(stderr, "cannot bind a device host to %s\n", qPrintable(deviceAddress(int(i)).toString()));
                std::exit(2);
            }
            host->addComponent(mDevices[i].get());
            // Nothing here reads the hosts' command histories: kept, they would fill for an
            // hour of soak and hide the memory of the stack.
            host->setKeptCommands(0);
            if (dropPercent > 0) {
                // A generator per thread: the hosts of a thread draw in the order they are asked.
                if (mFilterRandom.size() < size_t(threadCount()))
                    mFilterRandom.resize(size_t(threadCount()));
                if (!mFilterRandom[size_t(t)])
                    mFilterRandom[size_t(t)] = std::make_unique<std::mt19937>(seed + unsigned(t));
                std::mt19937 *random = mFilterRandom[size_t(t)].get();
                host->setAnswerFilter([random, dropPercent](const Tebik::BasicHeader &) {
                    return int((*random)() % 100) >= dropPercent;
                });
            }
            if (i == 0)
                mPort = host->port();
            mHosts[i] = std::move(host);
            if (auto *module = qobject_cast<Tebil::HmxMockDevice *>(mDevices[i].get()))
                modules.push_back(module);
        }
        const Tebik::PresetInfoList::Index first(0, false, 0);
        for (Tebil::HmxMockDevice *module : modules) {
            const std::unique_ptr<Tebik::DPreset> base = repo().createOwnedPreset(6500);
            base->setValue(nameAddr(), QStringLiteral("Base"));
            module->storePreset(*base, false);
            module->presetListSyncer()->recallPreset(first, 0);
        }
        const auto recalled = [&] {
            return std::all_of(modules.begin(), modules.end(),
                               [&](const Tebil::HmxMockDevice *m) { return m->activeIndex() == first; });
        };
        if (!runUntil(recalled, 30000)) {
            std::fprintf(stderr, "an amplifier module does not recall its base preset\n");
            std::exit(2);
        }
    }

    std::vector<std::unique_ptr<QThread>> mThreads;
    //! One object on each host thread, to run work there.
    std::vector<std::unique_ptr<QObject>> mContexts;
    std::vector<std::unique_ptr<std::mt19937>> mFilterRandom;
    //! Used on the thread of each.
    std::vector<std::unique_ptr<Tebik::MockDevice>> mDevices;
    std::vector<std::unique_ptr<Tebil::MockDeviceHost>> mHosts;
    //! Of each device, for the benchmark's thread.
    std::vector<QString> mNames;
    std::vector<quint32> mUniqueIds;
    //! The port every host listens on.
    quint16 mPort = 0;
    std::unique_ptr<Tebil::DeviceManager> mManager;
    std::map<AbstractSyncManager *, Tebil::SyncCategoryHold> mPresetHolds;
    //! In the order found; every device of the installation has one.
    std::vector<AbstractSyncManager *> mSyncManagers;
    std::map<quint32, AbstractSyncManager *> mSyncManagerOf;
};

constexpr std::initializer_list<int> LinkCategories = {SyncCategory::Connection, SyncCategory::PresetList,
                                                       SyncCategory::DeviceData};

struct StartTimes
{
    double found = -1;
    double linked = -1;
    double presets = -1;
};

//! Starts the installation and times the three stages; -1 for a stage not reached in time.
StartTimes timeStart(Installation &installation, int timeoutMs)
{
    StartTimes times;
    QElapsedTimer clock;
    clock.start();
    installation.start();
    const auto stage = [&](double &time, const std::function<bool()> &reached) {
        if (runUntil(reached, int(timeoutMs - clock.elapsed())))
            time = double(clock.nsecsElapsed()) / 1e6;
    };
    stage(times.found, [&] { return installation.foundCount() == installation.count(); });
    stage(times.linked, [&] { return installation.allInSync(LinkCategories); });
    stage(times.presets, [&] { return installation.allInSync({SyncCategory::Preset}); });
    return times;
}

void reportStart(benchmark::State &state, const StartTimes &times, Installation &installation)
{
    state.SetIterationTime(times.presets < 0 ? 0 : times.presets / 1000.0);
    state.counters["found_ms"] = times.found;
    state.counters["linked_ms"] = times.linked;
    state.counters["presets_ms"] = times.presets;
    state.counters["linked"] = installation.inSyncCount(LinkCategories);
    state.counters["presets"] = installation.inSyncCount({SyncCategory::Preset});
    if (times.presets < 0) {
        installation.printStates();
        state.SkipWithError("not every device reached InSync");
    }
}

//! Start-up of range(0) devices; range(1) percent of the answers lost.
void startup(benchmark::State &state)
{
    for (auto _ : state) {
        Installation installation(int(state.range(0)), int(state.range(1)), 63);
        const StartTimes times = timeStart(installation, StartTimeoutMs);
        reportStart(state, times, installation);
    }
}
BENCHMARK(startup)
    ->ArgNames({"devices", "lossPercent"})
    ->Args({16, 0})
    ->Args({64, 0})
    ->Args({256, 0})
    ->Args({256, 10})
    ->Args({256, 30})
    ->Args({1024, 0})
    ->Args({1024, 10})
    ->Args({1024, 30})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/*!
 * Edits the name of a DA amplifier's live preset at a steady rate and times
 * each edit until its host's device has applied it (or a later one that
 * supersedes it, as the live window sends only the newest value).
 */
struct EditLatency
{
    std::vector<double> latenciesMs;
    bool lastApplied = false;
};

EditLatency measureEdits(Installation &installation, int deviceIndex, int edits, int periodMs)
{
    auto *sync = qobject_cast<Tebil::SyncManagerAmp2 *>(installation.syncManagerOf(deviceIndex));
    auto *amp = qobject_cast<Tebil::Amp2MockDevice *>(&installation.device(deviceIndex));
    EditLatency result;
    if (!sync || !amp)
        return result;
    std::vector<qint64> editedAt;
    int applied = 0;
    QElapsedTimer clock;
    clock.start();
    const QString prefix = QStringLiteral("Edit ");
    // The device applies on its host's thread; the time is taken there and the
    // edit it completes is counted here.
    QObject counter;
    const auto count = [&](int k, qint64 at) {
        for (; applied <= k && applied < int(editedAt.size()); ++applied)
            result.latenciesMs.push_back(double(at - editedAt[size_t(applied)]) / 1e6);
    };
    // The host hands a command to its device right after announcing it.
    const QMetaObject::Connection watch = QObject::connect(
        &installation.host(deviceIndex), &Tebil::MockDeviceHost::commandReceived, amp,
        [&, amp](const Tebik::BasicHeader &header, const QByteArray &) {
            if (header.type() != 1)
                return;
            QTimer::singleShot(0, amp, [&, amp] {
                const QString name = amp->livePreset()->value(nameAddr()).toString();
                if (!name.startsWith(prefix))
                    return;
                const int k = name.mid(prefix.size()).toInt();
                const qint64 at = clock.nsecsElapsed();
                QMetaObject::invokeMethod(&counter, [&count, k, at] { count(k, at); }, Qt::QueuedConnection);
            });
        });
    for (int k = 0; k < edits; ++k) {
        runFor(int(std::max<qint64>(0, qint64(k) * periodMs - clock.elapsed())));
        editedAt.push_back(clock.nsecsElapsed());
        sync->preset()->setValue(nameAddr(), prefix + QString::number(k));
    }
    runUntil([&] { return applied == edits; }, 5000);
    const int thread = installation.threadOf(deviceIndex);
    installation.runIn(thread, [&] {
        QObject::disconnect(watch);
        result.lastApplied = amp->livePreset()->value(nameAddr()).toString() == prefix + QString::number(edits - 1);
    });
    // What the host thread still has queued for this measurement runs before it ends.
    installation.runIn(thread, [] {});
    return result;
}

//! Edits at 20 per second on one of range(0) devices, all InSync and pulsing.
void editLatency(benchmark::State &state)
{
    for (auto _ : state) {
        Installation installation(int(state.range(0)));
        const StartTimes times = timeStart(installation, StartTimeoutMs);
        if (times.presets < 0) {
            state.SkipWithError("not every device reached InSync");
            break;
        }
        const int edits = 400;
        const EditLatency result = measureEdits(installation, 0, edits, 50);
        state.SetIterationTime(percentile(result.latenciesMs, 0.5) / 1000.0);
        state.counters["median_ms"] = percentile(result.latenciesMs, 0.5);
        state.counters["p99_ms"] = percentile(result.latenciesMs, 0.99);
        state.counters["max_ms"] = percentile(result.latenciesMs, 1.0);
        state.counters["applied"] = double(result.latenciesMs.size());
        state.counters["lost"] = double(edits - int(result.latenciesMs.size()));
        if (!result.lastApplied)
            state.SkipWithError("the device's final value is not the last edit");
    }
}
BENCHMARK(editLatency)
    ->ArgNames({"devices"})
    ->Arg(16)
    ->Arg(256)
    ->Arg(1024)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/*!
 * N devices (64 by default) kept InSync for the given time with an edit every 2 s on a
 * rotating DA amplifier and a front-panel change notified by another every
 * 3 s; resident memory is printed once InSync, every minute and at the end.
 */
int soak(int seconds, int devices)
{
    Installation installation(devices);
    const StartTimes times = timeStart(installation, StartTimeoutMs);
    if (times.presets < 0) {
        std::printf("soak: not every device reached InSync\n");
        return 1;
    }
    std::printf("soak: %d devices InSync after %.0f ms\n", devices, times.presets);
    const long startKiB = residentKiB();
    const long startHeapKiB = heapInUseKiB();
    std::printf("soak: resident at start %ld KiB, heap in use %ld KiB\n", startKiB, startHeapKiB);
    std::fflush(stdout);

    std::vector<int> amps;
    for (int i = 0; i < installation.count(); i += 3)
        amps.push_back(i);
    int edits = 0;
    int notifications = 0;
    QTimer editTimer;
    QObject::connect(&editTimer, &QTimer::timeout, [&] {
        const int i = amps[size_t(edits % int(amps.size()))];
        if (auto *sync = qobject_cast<Tebil::SyncManagerAmp2 *>(installation.syncManagerOf(i)))
            sync->preset()->setValue(nameAddr(), QStringLiteral("Soak %1").arg(edits));
        ++edits;
    });
    QTimer panelTimer;
    QObject::connect(&panelTimer, &QTimer::timeout, [&] {
        const int i = amps[size_t((notifications + 1) % int(amps.size()))];
        const std::unique_ptr<Tebik::DPreset> panel = repo().createOwnedPreset(4001);
        panel->setValue(nameAddr(), QStringLiteral("Panel %1").arg(notifications));
        const Tebik::LiveCmdGroup group({Tebik::LiveCmdGroup::liveCmdForItem(nameAddr(), *panel, 0)});
        Tebil::MockDeviceHost *host = &installation.host(i);
        QMetaObject::invokeMethod(host, [host, group] { host->changeOnDevice(group); }, Qt::QueuedConnection);
        ++notifications;
    });
    editTimer.start(2000);
    panelTimer.start(3000);

    QElapsedTimer clock;
    clock.start();
    for (int minute = 1; clock.elapsed() < qint64(seconds) * 1000; ++minute) {
        runFor(int(std::min<qint64>(60000, qint64(seconds) * 1000 - clock.elapsed())));
        if (clock.elapsed() < qint64(seconds) * 1000)
            std::printf("soak: resident after %d min %ld KiB, heap in use %ld KiB, commands kept by the hosts %d\n",
                        minute, residentKiB(), heapInUseKiB(), installation.keptCommandCount());
        std::fflush(stdout);
    }
    editTimer.stop();
    panelTimer.stop();
    // The last edit and notification settle, and a pulse or read under way ends.
    runUntil([&] { return installation.allInSync(LinkCategories) && installation.allInSync({SyncCategory::Preset}); },
             OnlineTimeoutMs);
    const long endKiB = residentKiB();
    const long endHeapKiB = heapInUseKiB();
    const int linked = installation.inSyncCount(LinkCategories);
    const int presets = installation.inSyncCount({SyncCategory::Preset});
    std::printf("soak: resident at end %ld KiB (%+ld KiB over %d s), heap in use %ld KiB (%+ld KiB)\n", endKiB,
                endKiB - startKiB, seconds, endHeapKiB, endHeapKiB - startHeapKiB);
    std::printf("soak: %d edits, %d notifications; InSync at end: %d of %d linked, %d of %d presets\n", edits,
                notifications, linked, devices, presets, devices);
    return linked == devices && presets == devices ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    Tebik::requirePassiveOpenMpWait(argv);
    QCoreApplication app(argc, argv);
    zuvRegisterLibraries();
    // The stack's debug log would dominate the run.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    int soakSeconds = 0;
    int soakDevices = 64;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--soak") == 0)
            soakSeconds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--soak-devices") == 0)
            soakDevices = std::max(3, std::atoi(argv[i + 1]));
    }
    if (soakSeconds > 0)
        return soak(soakSeconds, soakDevices);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
