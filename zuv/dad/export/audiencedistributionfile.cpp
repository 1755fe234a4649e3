/*
 * Builds the whole distribution as one string in memory, then writes it in one go to a temporary
 * file that replaces the target on commit. The text can be produced without touching the disk.
 * Points and levels are matched by index.
 */
#include "zuv/dad/export/audiencedistributionfile.h"

#include "tebik/preset/signal/din.h"

#include <QSaveFile>

namespace Zuv::Dad {

namespace {

QString distributionNumber(double value, int decimals)
{
    // QString::number ignores the default locale: the decimal point is always '.'.
    return QString::number(value, 'f', decimals);
}

} // namespace

QString audienceDistributionText(const AudienceDistributionHead &head, const QList<QVector3D> &points,
                                 const QList<QList<double>> &levels)
{
    QString text;
    text += QStringLiteral("Scenario: ") + head.scenarioName + QLatin1Char('\n');
    text += QStringLiteral("Area: ") + head.areaName + QLatin1Char('\n');
    text += QStringLiteral("Band Type: ") + head.bandTypeText + QLatin1Char('\n');
    text += QStringLiteral("Samples per m (hint): ") + distributionNumber(head.samplesPerMetre, 1)
            + QStringLiteral("\n\n");
    text += QStringLiteral("x\ty\tz");
    // The label is a copy because remove() changes it in place.
    for (QString label : Tebik::Din::bandNames(head.bandType))
        text += QLatin1Char('\t') + label.remove(QLatin1Char(' '));
    text += QLatin1Char('\n');
    for (int i = 0; i < points.size(); ++i) {
        const QVector3D &p = points.at(i);
        text += distributionNumber(p.x(), 2) + QLatin1Char('\t') + distributionNumber(p.y(), 2) + QLatin1Char('\t')
                + distributionNumber(p.z(), 2);
        // Points beyond the end of levels still get a line, with coordinates only. A short inner
        // list gives fewer columns; nothing is filled up.
        if (i < levels.size()) {
            for (const double level : levels.at(i))
                text += QLatin1Char('\t') + distributionNumber(level, 2);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

bool writeAudienceDistributionFile(const QString &path, const AudienceDistributionHead &head,
                                   const QList<QVector3D> &points, const QList<QList<double>> &levels)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // The mark is joined as raw bytes to text that is already encoded.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + audienceDistributionText(head, points, levels).toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    // Only here does the new file take the old one's place; that step can still fail, hence the
    // result.
    return file.commit();
}

} // namespace Zuv::Dad
