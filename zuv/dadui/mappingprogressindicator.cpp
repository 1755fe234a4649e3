#include "zuv/dadui/mappingprogressindicator.h"

#include "ui_mappingprogressindicator.h"

#include <QGraphicsEffect>

#include <cmath>

namespace Zuv {
namespace Dad {

MappingProgressIndicator::MappingProgressIndicator(QWidget *parent)
    // The views' strips lie along the top from the left and, folded or on a narrow canvas, reach the
    // right edge: the bottom corner is the one where the bar hides none of their controls.
    : Tebik::PlotControl(Tebik::PlotControl::BottomRight, parent)
    , mUi(std::make_unique<Ui::MappingProgressIndicator>())
{
    mUi->setupUi(this);
    // A display, not controls to see the plot through: its percentage must read over the brightest map.
    graphicsEffect()->setEnabled(false);
    mUi->progressBar->setRange(0, 100);
    mUi->progressBar->setValue(0);
    updateVisibility();
}

MappingProgressIndicator::~MappingProgressIndicator() = default;

QProgressBar *MappingProgressIndicator::progressBar() const
{
    return mUi->progressBar;
}

void MappingProgressIndicator::addWatcher(QFutureWatcherBase *watcher)
{
    addWatcher(std::make_shared<ProgressWatcherQFuture>(watcher));
}

void MappingProgressIndicator::addWatcher(const std::shared_ptr<ProgressWatcher> &source)
{
    const std::weak_ptr<ProgressWatcher> weak = source;
    ProgressWatcher *raw = source.get();
    connect(raw, &ProgressWatcher::outOfUse, this, [this, weak] { removeSource(weak); });
    connect(raw, &ProgressWatcher::started, this, &MappingProgressIndicator::updateVisibility);
    connect(raw, &ProgressWatcher::finished, this, &MappingProgressIndicator::updateVisibility);
    connect(raw, &ProgressWatcher::valueChanged, this, &MappingProgressIndicator::updateValue);
    mSources.append(source);
}

void MappingProgressIndicator::clearWatchers()
{
    mSources.clear();
}

void MappingProgressIndicator::removeSource(const std::weak_ptr<ProgressWatcher> &source)
{
    std::shared_ptr<ProgressWatcher> held = source.lock();
    if (!held)
        return;
    mSources.removeAll(held);
    // The source is inside its own signal: it may go only once that has returned.
    QMetaObject::invokeMethod(this, [held = std::move(held)] { Q_UNUSED(held) }, Qt::QueuedConnection);
}

void MappingProgressIndicator::updateValue()
{
    double sum = 0.0;
    for (const auto &source : qAsConst(mSources))
        sum += source->progress() / mSources.size();
    const double percent = 100.0 * sum;
    // A job without a progress range reports 0/0: keep what the bar shows.
    if (std::isfinite(percent) && percent >= 0.0 && percent <= 100.0)
        mUi->progressBar->setValue(static_cast<int>(percent));
}

void MappingProgressIndicator::updateVisibility()
{
    updateValue();
    bool running = false;
    for (const auto &source : qAsConst(mSources))
        running = running || source->isRunning();
    setVisible(running);
}

} // namespace Dad
} // namespace Zuv
