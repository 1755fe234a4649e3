#pragma once
// The speaker-system fixture's box turned into a beam-steerable one: two
// pistons (at -0.15 and -0.35 m), each driven by its own channel of the box's
// DSP (a high-pass and a -3 dB, 1 ms stage).

#include "archivefixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace TwoChannelBoxes {

inline QJsonArray vec(double x, double y, double z)
{
    return QJsonArray{x, y, z};
}

inline QJsonObject channel(int route, const QString &filter)
{
    return QJsonObject{{"route", route}, {"filter", filter}, {"limiter", "lim"}, {"dac_out_dbu", 10.0}, {"amp_gain", 26.0}};
}

//! Edits the fixture's descriptor.
inline void twoChannelBoxes(QJsonObject &d)
{
    ArchiveFixture::addDspChannelFilters(d);
    QJsonArray components = d["speaker_components"].toArray();
    QJsonObject box = components.at(0).toObject();
    QJsonObject upper = box.take("element").toObject();
    QJsonObject lower = upper;
    upper["position"] = vec(0, 0, -0.15);
    lower["position"] = vec(0, 0, -0.35);
    box["type"] = "composite_radiator";
    box["elements"] = QJsonArray{upper, lower};
    box["dsps"] = QJsonArray{QJsonObject{{"model_id", 21},
                                         {"adc_in_dbu", 18},
                                         {"channels", QJsonArray{channel(0, "hp"), channel(1, "soft")}}}};
    components[0] = box;
    d["speaker_components"] = components;
}

} // namespace TwoChannelBoxes
