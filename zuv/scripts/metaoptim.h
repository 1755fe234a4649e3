#pragma once
// The optimiser meta-runner: experiments with the beam-steering optimiser
// without windows. A job names a project; every parameter set of its scan is
// run several times on the project's first beam system, each run timed and
// scored, and one result file written per set.

#include "tebil/beamsteering/beamsteeringrecords.h"
#include "tebil/scenario/beam/beamblob.h"
#include "tebil/scenario/beam/optimizerparams.h"

#include "tebik/preset/util/jsonjp.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {
class BeamLoudspeakerSystemObject;
class BeamsteeringArray;
class ListenerAreaObject;
class ScenarioConfiguration;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv {

class MetaOptiM : public QObject
{
    Q_OBJECT

public:
    //! One job of a script, read from one JSON object.
    struct Job
    {
        QString dadFileName;
        int runsPerParam = 0;
        int scanType = 0;
        //! Elements stay variants until the scan converts them.
        QVariantList p1List;
        QVariantList p2List;
        QString folderName;
        bool saveToPreset = false;
        int indepRaterFreqs = 1000;
    };

    //! What a projection of the system's listener areas gets; it hands its targets to algo.
    struct AreaProjection
    {
        Tebil::BeamLoudspeakerSystemObject *system = nullptr;
        //! The setup's beam-steering mode: 1 is the two-dimensional one.
        int mode = 0;
        QList<QPair<Tebil::ListenerAreaObject *, double>> soundAreas;
        QList<Tebil::ListenerAreaObject *> silenceAreas;
        Tebil::Mom::BeamBlob blob;
        Tebil::BeamsteeringAlgoMom *algo = nullptr;
    };

    /*!
     * The scenario services a job needs that the scenario side offers; each
     * has a default, and tests replace them.
     */
    struct Services
    {
        //! Starts building the system's array on the thread pool; by default the simulation's array model without input DSP.
        std::function<QFuture<std::shared_ptr<Tebil::BeamsteeringArray>>(Tebil::BeamLoudspeakerSystemObject *,
                                                                          Tebil::ScenarioDbManager *)>
            buildArray;
        //! Sets the driver's targets; returns the number of virtual silence segments it added. By default
        //! the listener-area projection of the setup's mode.
        std::function<int(const AreaProjection &)> projectAreas;
        //! The system's beam preset; by default the preset its DSP holds.
        std::function<Tebik::DPreset *(Tebil::BeamLoudspeakerSystemObject *)> beamPreset;
        //! Renames the system's beam preset; by default its "name" item under "device", when there is one.
        std::function<void(Tebil::BeamLoudspeakerSystemObject *, const QString &)> renamePreset;
    };

    enum class Band { All, Low, High, Mid };

    //! Makes the driver and turns the optimiser's reproducibility switch off for good.
    MetaOptiM(Tebil::ScenarioConfiguration *configuration, Tebil::ScenarioDbManager *dbManager);
    ~MetaOptiM() override;

    void setServices(Services services);

    /*!
     * Throws Tebik::ConfigurationErrorJP for a missing or mistyped member,
     * Tebik::ConfigurationError for a folder name other than letters, digits
     * and "_+,-." (not first) or for scan 446202 without a first list element.
     */
    static Job readJob(const Tebik::JsonObjectJP &json);
    //! Reads every job of the array first, then runs them in order.
    void runJobs(const Tebik::JsonArrayJP &jobs);
    //! Runs one job completely; processes events while the optimiser works.
    void run(const Job &job);

    //! The parameter sets of the job's scan; false in supported for a scan type this version does not know.
    static QList<Tebil::Mom::OptimizerParams> paramSetsOf(const Job &job, bool *supported = nullptr);

    //! Loads the project and prepares the driver; throws Tebik::ConfigurationError when it cannot.
    void initScenario(const QString &projectFile);
    QJsonObject runParamSet(const Tebil::Mom::OptimizerParams &params, int runsPerParam, int indepRaterFreqs,
                            bool saveToPreset, int index);
    void saveRunToPreset(const QString &runName);

    //! The listener-area projection of the setup's mode; the number of virtual silence segments it added.
    static int projectAreas(const AreaProjection &projection);
    //! f_k = 20 * 1000^(k/n) Hz for k = 0 .. n-1.
    static QList<double> independentGrid(int n);
    //! The C-weighted sum of the values in the band, divided by the count of all values.
    static double bandMean(const std::vector<double> &values, const std::vector<double> &frequencies, Band band);

    //! The seed of each parameter set's sequence of run seeds.
    static constexpr unsigned SetSeed = 333;

private:
    Tebil::BeamLoudspeakerSystemObject *firstBeamSystem() const;
    Tebik::DPreset *beamPresetOf(Tebil::BeamLoudspeakerSystemObject *system) const;
    QJsonObject jobAndSetKeys(const Tebil::Mom::OptimizerParams &params, int indepRaterFreqs) const;
    //! Starts the driver and waits in a local event loop; false when the run ended cancelled.
    bool runOnce();

    Tebil::ScenarioConfiguration *configuration;
    Tebil::ScenarioDbManager *dbManager;
    Tebil::BeamsteeringAlgoMom *algo;
    QList<Tebil::Mom::OptimizerParams> paramSets;
    QString projectFile;
    std::shared_ptr<Tebil::BeamsteeringArray> array;
    Services mServices;
};

} // namespace Zuv
