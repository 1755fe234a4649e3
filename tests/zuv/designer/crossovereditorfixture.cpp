/*
 * Answers file dialogs with prepared paths, logging each request, and gives tests short helpers
 * that turn address text into reads and writes on the working preset.
 */
#include "crossovereditorfixture.h"

#include "tebik/preset/tree/dpreset.h"

namespace CrossoverEditorTest {

QString FilePrompt::getSaveFileName(QWidget *, const QString &caption, const QString &directory,
                                    const QString &filter, QString *selectedFilter)
{
    fileDialogs << caption + QLatin1Char('|') + directory + QLatin1Char('|') + filter;
    // The filter pointer may be null; otherwise the whole filter string is reported as the chosen
    // one.
    if (selectedFilter)
        *selectedFilter = filter;
    return saveAnswer;
}

QString FilePrompt::getOpenFileName(QWidget *, const QString &caption, const QString &directory,
                                    const QString &filter)
{
    fileDialogs << caption + QLatin1Char('|') + directory + QLatin1Char('|') + filter;
    return openAnswer;
}

void CrossoverEditorTest::SetUp()
{
    // The base set-up runs first, because open() works on what it prepared.
    PresetManagerTest::SetUp();
    open();
}

void CrossoverEditorTest::set(const char *address, const QVariant &value)
{
    preset().setValue(DesignerTest::addr(address), value);
}

QVariant CrossoverEditorTest::value(const char *address)
{
    return preset().value(DesignerTest::addr(address));
}

} // namespace CrossoverEditorTest
