#pragma once
// Signed device definition data files, exported by the project-database code,
// for the DSP definition library.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace DefinitionFiles {

struct Definition
{
    int deviceType = 42;
    int vendorId = 4;
    int modelId = 7;
    QString modelName = QStringLiteral("Amp");
    int revision = 1;
    bool standalone = true;
    //! One preset per name, each different from the others.
    QStringList presets{QStringLiteral("One"), QStringLiteral("Two")};
    //! When given, the preset XML of each name in turn instead of a module preset.
    QList<QByteArray> presetXml;
    bool fullUserSelectionMode = false;
};

//! Writes the definition to path, signed; with tamper, a settings value changes after signing.
void writeDefinition(const QString &path, const Definition &definition, bool tamper = false);

} // namespace DefinitionFiles
