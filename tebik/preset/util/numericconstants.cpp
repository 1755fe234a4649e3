#include "tebik/preset/util/numericconstants.h"

#include "tebik/preset/signal/logspacedfrequencies.h"
#include "tebik/preset/util/secretsetting.h"

#include <QEvent>
#include <QString>

#include <limits>

namespace Tebik {

namespace {

QList<double> makeStandardFrequencyGrid()
{
    QList<double> grid;
    logSpacedFrequencies(grid, 1000, 20.0, 20000.0);
    return grid;
}

constexpr double largestDouble = std::numeric_limits<double>::max();

} // namespace

const QDateTime presetTimestampEpoch(QDate(2024, 1, 1), QTime(0, 0, 0, 0), Qt::UTC);

const int taskbarEventType = QEvent::registerEventType(-1);

const QByteArray blockTransferMarker = QByteArray::fromHex("DEADBABE0815FF");

const QByteArray bootloaderHeaderMarker =
    QByteArray::fromHex("5A55562D424F4F544C4F414445522D494D4147452D484541444552213A7C2E01");

QByteArray definitionSignatureSalt()
{
    return secretSetting(QStringLiteral("security/definitionSignatureSalt"), QByteArrayLiteral("kV7#qe2!Lz9pWd4$Rn6x"));
}

QByteArray powerAmpSignatureSalt()
{
    return secretSetting(QStringLiteral("security/powerAmpSignatureSalt"), QByteArrayLiteral("Pa3_hT8mQy5_Zc"));
}

const QList<double> standardFrequencyGrid = makeStandardFrequencyGrid();

const StepTable spinBoxStepTable{{100.0, 5.0},    {200.0, 10.0},   {500.0, 20.0},   {1000.0, 50.0},
                                 {2000.0, 100.0}, {5000.0, 200.0}, {10000.0, 500.0}, {largestDouble, 1000.0}};

const StepTable eqSpinBoxStepTable{{1.0, 0.05},  {2.0, 0.1},   {5.0, 0.2},    {10.0, 0.5},   {20.0, 1.0},
                                   {50.0, 2.0},  {100.0, 5.0}, {200.0, 10.0}, {500.0, 20.0}, {largestDouble, 50.0}};

double stepFromTable(const StepTable &table, double value)
{
    for (const auto &entry : table) {
        if (entry.first > value)
            return entry.second;
    }
    return table.isEmpty() ? 0.0 : table.last().second;
}

const QByteArray monoIconPlaceholderColour = QByteArrayLiteral("#0D0D0D");

} // namespace Tebik
