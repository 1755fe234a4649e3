#include "curvefixture.h"

#include "tebil/devpresets/defaultdeveloperpresets.h"
#include "tebil/devpresets/developerpresetdescription.h"

#include "tebik/config/presetxmlreader.h"
#include "tebik/preset/treeitem.h"

#include "waituntil.h"

namespace CurveTest {

Tebik::TIAddr addr(const char *text)
{
    return Tebik::TIAddr::fromString(QString::fromLatin1(text));
}

void computeNow(Tebil::CurveCalculator &c)
{
    c.request();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return c.stateId() == 2; }, 2000)) << qPrintable(c.curveId().toString());
}

Tebil::DCRUniversal *CurvePresets::sRepo = nullptr;

void CurvePresets::SetUpTestSuite()
{
    Tebil::registerDeveloperPresetDescriptions();
    Tebil::initDeveloperPresetResources();
    sRepo = new Tebil::DCRUniversal();
}

void CurvePresets::TearDownTestSuite()
{
    delete sRepo;
    sRepo = nullptr;
}

std::unique_ptr<Tebik::DPreset> CurvePresets::load(const char *file)
{
    auto p = Tebik::readPresetXmlFile(QStringLiteral(":/hmxdeveloper/presets/") + QString::fromLatin1(file), sRepo);
    if (!p)
        ADD_FAILURE() << "cannot read " << file;
    return p;
}

void CurvePresets::set(Tebik::DPreset &preset, const char *address, const QVariant &value)
{
    preset.item(addr(address))->setValue(value);
}

} // namespace CurveTest
