/*
 * Checks that registerConfigLibrary() makes a pointer type known to Qt by name and that calling it
 * again leaves a file writer installed in the meantime in place. The proof is a small preset whose
 * save fails with the substitute writer and succeeds once the XML writer is back.
 */
#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/configregistration.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"

#include "tebik/preset/tree/presetdescription.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <QMetaType>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Returning false makes DPreset::save() throw PresetSaveFailed.
bool refusingWriter(const Tebik::DPreset &, const QString &)
{
    return false;
}

// The least a preset needs to be saved: a root holding a device.
std::unique_ptr<Tebik::PresetDescription> smallDescription()
{
    auto description = std::make_unique<Tebik::PresetDescription>();
    description->setName(QStringLiteral("small"));
    description->setRootTag(QStringLiteral("configuration"));
    description->setHasRoutingMatrix(false);
    for (const char *tag : {"configuration", "device"})
        description->addItemDescription(QString::fromLatin1(tag), QString::fromLatin1(tag), QMetaType::Void);
    description->connectChild(QStringLiteral("configuration"), QStringLiteral("device"), 1, 1);
    return description;
}

} // namespace

TEST(ConfigRegistration, InstallsTheWriterOnceAndRegistersItsTypes)
{
    Tebik::registerConfigLibrary();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    EXPECT_TRUE(QMetaType::fromName("const Tebik::AmplifierCharacteristic*").isValid());
#else
    EXPECT_NE(QMetaType::type("const Tebik::AmplifierCharacteristic*"), int(QMetaType::UnknownType));
#endif

    // A later call changes nothing that was set up since.
    Tebik::DPreset::setFileWriter(&refusingWriter);
    Tebik::registerConfigLibrary();
    QTemporaryDir dir;
    // Declared before the preset, so it is destroyed after the object that was given its bare
    // pointer.
    const auto description = smallDescription();
    Tebik::DPreset preset(description.get());
    const QString path = dir.filePath(QStringLiteral("p.xml"));
    // The exception shows that the refusing writer is still in use.
    EXPECT_THROW(preset.save(path), Tebik::PresetSaveFailed);

    // The writer is set through a static function and outlives this test, so the XML writer must
    // be put back for later saves.
    Tebik::installPresetXmlFileWriter();
    preset.save(path);
    EXPECT_TRUE(QFileInfo::exists(path));
}
