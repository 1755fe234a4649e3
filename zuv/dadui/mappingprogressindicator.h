#pragma once

#include "zuv/dad/progresswatcher.h"

#include "tebik/widgets/plots/plotcontrol.h"

#include <QList>

#include <memory>

class QFutureWatcherBase;
class QProgressBar;

namespace Zuv {
namespace Dad {

namespace Ui {
class MappingProgressIndicator;
} // namespace Ui

/*!
 * The progress bar in the bottom-right corner of a view's canvas, clear of
 * the control strip along its top: shown while any of its sources runs, at
 * the mean progress of all of them. It keeps a source alive until the source
 * reports that it is out of use.
 */
class MappingProgressIndicator : public Tebik::PlotControl
{
    Q_OBJECT

public:
    explicit MappingProgressIndicator(QWidget *parent);
    ~MappingProgressIndicator() override;

    //! Watches the future watcher's one job; the watcher stays the caller's.
    void addWatcher(QFutureWatcherBase *watcher);
    //! Adding does not refresh the display by itself.
    void addWatcher(const std::shared_ptr<ProgressWatcher> &source);
    void clearWatchers();
    int sourceCount() const { return mSources.size(); }

    QProgressBar *progressBar() const;

    //! The mean progress of the sources, in percent; a value outside 0..100 is left out.
    void updateValue();
    //! updateValue, then shown exactly while a source runs.
    void updateVisibility();

private:
    void removeSource(const std::weak_ptr<ProgressWatcher> &source);

    std::unique_ptr<Ui::MappingProgressIndicator> mUi;
    QList<std::shared_ptr<ProgressWatcher>> mSources;
};

} // namespace Dad
} // namespace Zuv
