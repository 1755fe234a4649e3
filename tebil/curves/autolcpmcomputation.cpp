#include "tebil/curves/autolcpmcomputation.h"

#include "tebil/curves/channelcrossovertarget.h"
#include "tebil/curves/curvecalculator.h"

#include "tebil/devpresets/rules/inputrouting.h"

#include "tebik/dsp/design/crossoverfirdesign.h"
#include "tebik/dsp/design/crossovertarget.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/design/irwindow.h"
#include "tebik/dsp/design/lcpmdesign.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace Tebil {

AutoLcpmComputation::AutoLcpmComputation(Tebik::DPreset *preset, const Tebik::TIAddr &inputAddr,
                                         MeasurementListModel *measurements,
                                         std::vector<std::shared_ptr<CurveCalculator>> calculators)
    : mWatcher(new QFutureWatcher<std::vector<FirResult>>(this)), mPreset(preset), mInputAddr(inputAddr),
      mMeasurements(measurements), mCalculators(std::move(calculators))
{
    connect(preset, &Tebik::DPreset::valueChanged, this, &AutoLcpmComputation::onValueChanged);
    connect(preset, &Tebik::DPreset::presetChanged, this, &AutoLcpmComputation::invalidate);
    connect(mWatcher, &QFutureWatcher<std::vector<FirResult>>::finished, this, &AutoLcpmComputation::distribute);
    for (const auto &c : mCalculators)
        connect(c.get(), &CurveCalculator::resultCompleted, this, &AutoLcpmComputation::onCalculatorCompleted);
}

AutoLcpmComputation::~AutoLcpmComputation()
{
    if (mCancel)
        mCancel->exchange(true);
    dropPromises();
}

void AutoLcpmComputation::dropPromises()
{
    for (Promise &p : mPromises) {
        if (!p.iface.isFinished()) {
            p.iface.reportCanceled();
            p.iface.reportFinished();
        }
    }
    mPromises.clear();
}

void AutoLcpmComputation::invalidate()
{
    mWaiting = false;
    dropPromises();
    if (mCancel)
        mCancel->exchange(true);
    Q_EMIT previousResultInvalidated();
}

bool AutoLcpmComputation::isRelevantChange(const Tebik::TIAddr &addr) const
{
    if (addr.isEmpty())
        return false;
    const QString tag = addr.last().tag;
    if (addr.containsTag(QStringLiteral("crossover-fir"))) {
        const int o = addr.tagIndex(QStringLiteral("output"));
        if (o == 0 && (tag == QLatin1String("target-delay") || tag == QLatin1String("target-spl")))
            return true;
        if (tag == QLatin1String("algorithm-id"))
            return false;
        return o >= 0 && inputTypesCompatible(*mPreset, mInputAddr, Tebik::deviceOutputAddr(o));
    }
    if (addr.startsWith(mInputAddr))
        return tag == QLatin1String("hf-phase-fixed") || addr.containsTag(QStringLiteral("global-fir-target"));
    return addr.containsTag(QStringLiteral("xover-lock")) || tag == QLatin1String("samplerate") ||
           tag == QLatin1String("xover-type");
}

void AutoLcpmComputation::onValueChanged(const Tebik::TIAddr &addr)
{
    if (isRelevantChange(addr))
        invalidate();
}

bool AutoLcpmComputation::allComplete() const
{
    return std::all_of(mCalculators.cbegin(), mCalculators.cend(),
                       [](const std::shared_ptr<CurveCalculator> &c) { return c->stateId() == 2; });
}

QFuture<FirResult> AutoLcpmComputation::firFuture(int position)
{
    if (position >= 0 && std::size_t(position) < mPromises.size()) {
        Promise &p = mPromises[std::size_t(position)];
        const bool taken = p.handedOut && p.iface.isFinished() && p.iface.resultCount() > 0;
        if (!taken) {
            p.handedOut = true;
            return p.iface.future();
        }
    }
    dropPromises();
    mPromises.resize(mCalculators.size());
    for (Promise &p : mPromises)
        p.iface.reportStarted();
    if (allComplete()) {
        mWaiting = false;
        startRun();
    } else {
        mWaiting = true;
    }
    Promise &p = mPromises.at(std::size_t(position));
    p.handedOut = true;
    return p.iface.future();
}

void AutoLcpmComputation::onCalculatorCompleted()
{
    if (!mWaiting || !allComplete())
        return;
    mWaiting = false;
    startRun();
}

void AutoLcpmComputation::startRun()
{
    const double fs = Tebik::sampleRateOf(mPreset);
    const Tebik::SamplingMetaData designGrid(fs, 8193, fs * M_PI / 8192.0, 0.0);
    const auto inputFilters = makeInputTargetFilters(*mPreset, mMeasurements);
    std::vector<LcpmChannelInput> inputs;
    inputs.reserve(mCalculators.size());
    for (const auto &c : mCalculators) {
        const Tebik::ComplexCurve curve = c->complexCurve();
        const int i = c->curveId().index;
        const Tebik::TIAddr out = Tebik::deviceOutputAddr(i);
        LcpmChannelInput in;
        const std::vector<std::complex<float>> values(curve.values.cbegin(), curve.values.cend());
        in.source = Tebik::resampleCurve(values, curve.samplingData, designGrid);
        in.target = std::shared_ptr<Tebik::CrossoverTarget>(makeChannelCrossoverTarget(mPreset, i, inputFilters));
        in.sourceOffset = curve.samplingData.offset / 1000.0;
        in.preFirDelay = mPreset->value(out.child(QStringLiteral("pre-fir-delay"))).toDouble() / fs;
        const Tebik::TreeItem *xfir = mPreset->item(out.child(QStringLiteral("crossover-fir")));
        const Tebik::TreeItem *smoothing = xfir->findChild(QStringLiteral("smoothing-oct-fraction"));
        in.smoothing = smoothing ? smoothing->value().toDouble() : 3.0;
        const Tebik::TreeItem *taps = xfir->findChild(QStringLiteral("taps"));
        in.taps = taps ? taps->value().toInt() : 1024;
        if (xfir->hasChild(QStringLiteral("ir-windowing"))) {
            const Tebik::IrWindow w = Tebik::IrWindow::fromItem(xfir);
            in.windowing = w.windowing;
            in.window = w.window;
        }
        inputs.push_back(std::move(in));
    }

    std::vector<std::size_t> order(inputs.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&inputs](std::size_t a, std::size_t b) {
        const Tebik::CrossoverTarget &ta = *inputs[a].target;
        const Tebik::CrossoverTarget &tb = *inputs[b].target;
        if (ta.upperFrequency() != tb.upperFrequency())
            return ta.upperFrequency() < tb.upperFrequency();
        return ta.lowerFrequency() < tb.lowerFrequency();
    });
    std::vector<LcpmChannelInput> sorted;
    sorted.reserve(inputs.size());
    for (std::size_t k : order)
        sorted.push_back(inputs[k]);

    LcpmSettings settings;
    const Tebik::TreeItem *xfir0 = mPreset->item(Tebik::deviceOutputAddr(0).child(QStringLiteral("crossover-fir")));
    const Tebik::TreeItem *delay = xfir0->findChild(QStringLiteral("target-delay"));
    settings.targetDelay = delay ? delay->value().toDouble() / 1000.0 : -1.0;
    const Tebik::TreeItem *spl = xfir0->findChild(QStringLiteral("target-spl"));
    settings.targetSpl = spl ? spl->value().toDouble() : 0.0;
    const Tebik::TreeItem *hf = mPreset->item(mInputAddr)->findChild(QStringLiteral("hf-phase-fixed"));
    settings.hfPhaseFixed = hf ? hf->value().toDouble() * 2.0 * M_PI : 0.0;
    settings.cancel = std::make_shared<std::atomic<bool>>(false);
    mCancel = settings.cancel;
    const Tebik::SamplingMetaData firGrid(fs, 32769, fs * M_PI / 32768.0, 0.0);

    mWatchedCancel = mCancel;
    mWatcher->setFuture(QtConcurrent::run(
        QThreadPool::globalInstance(), [sorted = std::move(sorted), order, designGrid, settings, firGrid]() {
            std::vector<FirResult> results(order.size());
            try {
                std::vector<std::unique_ptr<Tebik::FirFilter>> firs = computeFirs(sorted, designGrid, settings, firGrid);
                for (std::size_t k = 0; k < order.size() && k < firs.size(); ++k)
                    results[order[k]].filter = std::shared_ptr<Tebik::FirFilter>(std::move(firs[k]));
            } catch (const std::exception &e) {
                for (FirResult &r : results)
                    r.error = QString::fromLocal8Bit(e.what());
            }
            return results;
        }));
}

void AutoLcpmComputation::distribute()
{
    const QFuture<std::vector<FirResult>> future = mWatcher->future();
    if (future.isCanceled() || future.resultCount() == 0)
        return;
    // A run cancelled by a change designed for an outdated preset: its FIRs must not reach newer promises.
    if (mWatchedCancel && mWatchedCancel->load())
        return;
    const std::vector<FirResult> results = future.result();
    for (std::size_t k = 0; k < mPromises.size(); ++k) {
        Promise &p = mPromises[k];
        if (p.iface.isCanceled() || p.iface.isFinished() || p.iface.resultCount() > 0)
            continue;
        const FirResult r = k < results.size() ? results[k] : FirResult{nullptr, QStringLiteral("no FIR for this output")};
        p.iface.reportResult(r);
        p.iface.reportFinished();
    }
}

} // namespace Tebil
