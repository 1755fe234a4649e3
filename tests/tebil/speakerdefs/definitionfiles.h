#pragma once
// Signed device definition data files, exported by the project-database code,
// for the DSP definition library.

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
};

//! Writes the definition to path, signed; with tamper, a settings value changes after signing.
void writeDefinition(const QString &path, const Definition &definition, bool tamper = false);

} // namespace DefinitionFiles
