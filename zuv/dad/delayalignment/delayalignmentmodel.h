#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFuture>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <variant>

namespace Tebil {
class AbstractPersistentObject;
class DevicesModel;
class ListenerPosition;
class LoudspeakerSystemObject;
class ScenarioDbManager;
class Simulation;
struct AudioChangeInfo;
} // namespace Tebil

namespace Zuv {
namespace Dad {

/*!
 * What delay alignment takes from the widget style, which lies above this
 * library: the colour of a category and the size of a text of n characters
 * in an item view. The GUI library installs it when registered; until then
 * plain colours apply and no size is hinted. An invalid colour also falls
 * back to the plain one.
 */
struct DelayAlignmentStyleSource
{
    QColor (*categoryColour)(int category) = nullptr;
    QSize (*textSize)(int characters) = nullptr;
};
void setDelayAlignmentStyleSource(const DelayAlignmentStyleSource &source);

/*!
 * For one listener position: when each loudspeaker system of the scenario
 * arrives there and how loud, relative to a reference system, and whether it
 * contributes, is irrelevant or is out of time. The values are simulation
 * jobs kept per row; changes of the scenario restart exactly the jobs
 * concerned. It reports only and writes nothing to the scenario.
 */
class DelayAlignmentModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    //! Silent: the simulation has the source's sound reach the listener at no time (a muted or unfed path).
    enum Status { Unavailable = 0, Pending = 1, Silent = 2 };
    using Value = std::variant<Status, double>;
    enum Category { Reference = 0, Irrelevant = 1, Contributing = 2, Incorrect = 3, Undetermined = 4 };
    enum Role {
        ObjectRole = Qt::UserRole + 1,
        CategoryRole = Qt::UserRole + 2,
        MatchesReferenceRole = Qt::UserRole + 3,
        SortRole = Qt::UserRole + 4,
        SourceRole = Qt::UserRole + 5,
    };

    explicit DelayAlignmentModel(Tebil::ScenarioDbManager *manager, QObject *parent = nullptr);
    //! Over these devices and this simulation, which may be null (then everything is unavailable).
    DelayAlignmentModel(Tebil::DevicesModel *devices, Tebil::Simulation *simulation, QObject *signalFilter,
                        QObject *parent = nullptr);
    ~DelayAlignmentModel() override;

    void setListener(Tebil::ListenerPosition *listener);
    Tebil::ListenerPosition *listener() const { return mListener.data(); }
    void setReferenceSource(Tebil::LoudspeakerSystemObject *reference);
    Tebil::LoudspeakerSystemObject *referenceSource() const { return mReference.data(); }

    Tebil::AbstractPersistentObject *sourceAt(int row) const;
    bool matchesReference(Tebil::AbstractPersistentObject *source) const;
    Value arrivalTimeOf(Tebil::AbstractPersistentObject *source) const;
    //! No sound of the source reaches the listener: it has no arrival time, whatever the simulation rebuilds.
    bool isSilent(Tebil::AbstractPersistentObject *source) const;
    Value levelOf(Tebil::AbstractPersistentObject *source) const;
    Category categoryOf(Tebil::AbstractPersistentObject *source) const;
    //! own - reference for two numbers; Pending when both are pending; otherwise Unavailable.
    static Value relativeValue(const Value &own, const Value &reference);
    //! The category of a source other than the reference from its relative level (dB) and arrival time (ms).
    static Category classify(const Value &relativeLevel, const Value &relativeArrivalTime);
    //! The category's colour of the style, or its plain default.
    static QColor categoryColour(Category category);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void connectScenario(QObject *signalFilter);
    int rowOf(const Tebil::AbstractPersistentObject *source) const;
    Value arrivalTime(int row) const;
    Value level(int row) const;
    Value relativeArrivalTime(int row) const;
    Value relativeLevel(int row) const;
    //! Why the relative value of the row in the column (1: time, 2: level) is no number; empty while it is
    //! one or is still pending.
    QString whyNoValue(int row, int column) const;
    Value valueOf(const QList<QFuture<double>> &jobs, int row, double scale) const;
    void rebuildSources();
    void resetArrivalTimes();
    void resetLevels();
    void resetSource(Tebil::LoudspeakerSystemObject *source);
    void startPendingJobs();
    QFuture<double> startArrivalTimeJob(Tebil::LoudspeakerSystemObject *source);
    QFuture<double> startLevelJob(Tebil::LoudspeakerSystemObject *source);
    void watchJob(const QFuture<double> &job, Tebil::LoudspeakerSystemObject *source, int column);
    void onSourceChanged(int row, const QString &field);
    void onAudioRelevantChange(const Tebil::AudioChangeInfo &info);
    void onListenerFieldChanged(const QString &column);
    void restartAll();

    QPointer<Tebil::DevicesModel> mDevices;
    QPointer<Tebil::Simulation> mSimulation;
    QList<QPointer<Tebil::LoudspeakerSystemObject>> mSources;
    QPointer<Tebil::ListenerPosition> mListener;
    QPointer<Tebil::LoudspeakerSystemObject> mReference;
    QList<QFuture<double>> mLevelJobs;
    QList<QFuture<double>> mArrivalTimeJobs;
    //! Per row the ticket of its arrival job in flight, 0 without one, kSilentTicket once it found no arrival.
    QList<int> mArrivalTickets;
    int mLastTicket = 0;
    QMetaObject::Connection mListenerConnection;
};

//! How a value is written: a number with decimals and a suffix, or the status text.
struct ValueFormat
{
    QString suffix;
    int decimals = 1;
};
QString formatValue(const DelayAlignmentModel::Value &value, const ValueFormat &format);
//! " ms", one decimal.
QString formatMilliseconds(const DelayAlignmentModel::Value &value);
//! " dB", one decimal.
QString formatDecibels(const DelayAlignmentModel::Value &value);

} // namespace Dad
} // namespace Zuv
