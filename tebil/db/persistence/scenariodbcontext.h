#pragma once

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>

namespace Tebil {

class ChangeScheduler;

/*!
 * What the persistent objects and their models need of the database that
 * holds them: the connection, the change scheduler that batches writes, the
 * file version, a transition counter that signals the end of the outermost
 * structural change, and the models-reloading flag. The scenario database
 * manager implements it and is the QObject parent of the models.
 */
class ScenarioDbContext : public QObject
{
    Q_OBJECT

public:
    //! Scoped transition: the end of the outermost one emits transitionFinished.
    class TransitionGuard
    {
    public:
        explicit TransitionGuard(ScenarioDbContext *context);
        ~TransitionGuard();
        TransitionGuard(const TransitionGuard &) = delete;
        TransitionGuard &operator=(const TransitionGuard &) = delete;

    private:
        QPointer<ScenarioDbContext> mContext;
    };

    explicit ScenarioDbContext(QObject *parent = nullptr);
    ~ScenarioDbContext() override;

    virtual QSqlDatabase database() const = 0;
    virtual ChangeScheduler *changeScheduler() const = 0;
    //! The scenario file version; an unreadable value reads as 0.
    virtual int fileVersion() const = 0;

    //! Writes the scheduler's queue at once, in a transaction of its own.
    void flushChanges();
    int transitionDepth() const { return mTransitionDepth; }

    //! True while the manager reloads all its object models; editors drop
    //! what their widgets report meanwhile, as it is the reload's echo.
    bool isReloadingModels() const { return mReloadingModels; }
    void setReloadingModels(bool reloading) { mReloadingModels = reloading; }

Q_SIGNALS:
    void transitionFinished();

private:
    int mTransitionDepth = 0;
    bool mReloadingModels = false;
};

} // namespace Tebil
