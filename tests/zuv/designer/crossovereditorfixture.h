#pragma once
// The crossover editors on a real Designer model over a project file of its
// own: a prompt that also answers the file dialogs, and helpers to read and
// write the working preset by address text.

#include "configurationtabfixture.h"

#include <QString>
#include <QStringList>

namespace CrossoverEditorTest {

//! The descendant of \a root with the object name; a failed expectation when there is none.
template<typename T>
T *namedChild(const QObject *root, const char *name)
{
    T *widget = root->findChild<T *>(QString::fromLatin1(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

//! Answers the file dialogs with set paths and records what they were asked.
class FilePrompt : public DesignerTabsTest::AnsweringPrompt
{
public:
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                            const QString &filter, QString *selectedFilter) override;
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                            const QString &filter) override;

    QString saveAnswer;
    QString openAnswer;
    //! "caption|directory|filter" of every file dialog.
    QStringList fileDialogs;
};

class CrossoverEditorTest : public DesignerTest::PresetManagerTest
{
protected:
    void SetUp() override;

    Tebik::DPreset &preset() { return *manager().workingPreset(); }
    void set(const char *address, const QVariant &value);
    QVariant value(const char *address);

    FilePrompt mPrompt;
};

} // namespace CrossoverEditorTest
