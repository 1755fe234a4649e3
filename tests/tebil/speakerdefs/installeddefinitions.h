#pragma once
// Speaker definitions for the installed library, its model and the device
// type expert: definitions with a loudspeaker that builds its radiator from
// a piston, a DSP per module and a cluster system that places it.

#include "archivefixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace InstalledDefinitions {

//! minimalDescriptor with that version, and a limiter "lim" for DSP channels.
QJsonObject definition(const QString &dsdId, int version = 3);

//! A component whose radiator is one piston over "spk/p.spk"; one DSP of one channel per model id.
QJsonObject speakerComponent(const QString &id, const QList<int> &modelIds = {11});

//! A setup element placing the component.
QJsonObject element(const QString &componentId);

//! A setup of the elements with an optional filter set.
QJsonObject setup(const QString &id, const QJsonArray &elements, const QString &filterset = QString());

//! A system of the category with the setups; dspTypeId names the DSP of categories 3 and 4.
QJsonObject system(const QString &id, const QString &name, int category, const QJsonArray &setups,
                   const QStringList &componentIds = {}, int dspTypeId = 300);

//! Writes the archive with the SPK entry the speaker components use.
void writeDefinition(const QString &path, const QJsonObject &descriptor, const QList<ArchiveFixture::Entry> &more = {});

} // namespace InstalledDefinitions
