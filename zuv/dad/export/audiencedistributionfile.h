#pragma once

#include <QList>
#include <QString>
#include <QVector3D>

namespace Zuv::Dad {

//! What the head of an audience level distribution file names.
struct AudienceDistributionHead
{
    QString scenarioName;
    QString areaName;
    //! The text of the band type as the dialog showed it.
    QString bandTypeText;
    int bandType = 0;
    double samplesPerMetre = 1.0;
};

/*!
 * The tab-separated text of a level distribution: the head lines, an empty
 * line, the column line "x y z" with the band labels (spaces removed), then
 * one line per point with its coordinates and levels, 2 decimals, C locale.
 */
QString audienceDistributionText(const AudienceDistributionHead &head, const QList<QVector3D> &points,
                                 const QList<QList<double>> &levels);

/*!
 * Writes the text as UTF-8 with a byte-order mark, all or nothing: a failed
 * write leaves an older file at the path untouched. False on failure.
 */
bool writeAudienceDistributionFile(const QString &path, const AudienceDistributionHead &head,
                                   const QList<QVector3D> &points, const QList<QList<double>> &levels);

} // namespace Zuv::Dad
