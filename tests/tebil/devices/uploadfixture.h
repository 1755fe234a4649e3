#pragma once
// What the upload tests share: a prompt the test answers and that records
// every box, and real project files (a Designer project and exported device
// definition data) made from presets of the real descriptions.

#include "tebik/config/presetxmlwriter.h"
#include "tebil/db/brandmapsource.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devices/uploadprompt.h"

#include "syncfixture.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>

namespace UploadTest {

class ScriptedPrompt : public Tebil::UploadPrompt
{
public:
    enum DuplicateChoice { Cancel, Skip, Reupload };

    bool show(QObject *parent, const Message &message) override
    {
        parents.append(parent);
        messages.append(message);
        if (duringShow)
            duringShow();
        if (message.acceptText.isEmpty())
            return true;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    DuplicatesAnswer askXoverDuplicates(QObject *, const Tebik::XoverPresetInfoList &,
                                        const QList<Tebil::XoverPresetDuplicateAge> &duplicates,
                                        const QString &deviceName) override
    {
        askedDuplicates.append(duplicates.size());
        askedDevice = deviceName;
        DuplicatesAnswer answer;
        answer.accepted = duplicateChoice != Cancel;
        const QList<Tebik::XoverPresetInfoList::Key> keys = Tebil::duplicateEntryKeys(duplicates);
        if (duplicateChoice == Skip)
            answer.skipKeys = keys;
        else if (duplicateChoice == Reupload)
            answer.reuploadKeys = keys;
        return answer;
    }

    QStringList titles() const
    {
        QStringList list;
        for (const Message &message : messages)
            list.append(message.title);
        return list;
    }

    QList<Message> messages;
    QList<QObject *> parents;
    //! Answers of the questions in order; a question beyond them is accepted.
    QList<bool> answers;
    DuplicateChoice duplicateChoice = Skip;
    QList<int> askedDuplicates;
    QString askedDevice;
    //! Runs while a box is open, as the user's other actions could.
    std::function<void()> duringShow;
};

//! Installs a scripted prompt for the test's lifetime.
class PromptGuard
{
public:
    PromptGuard() : prompt(std::make_shared<ScriptedPrompt>()) { Tebil::setUploadPrompt(prompt); }
    ~PromptGuard() { Tebil::setUploadPrompt(nullptr); }
    std::shared_ptr<ScriptedPrompt> prompt;
};

class FixedBrands : public Tebil::BrandMapSource
{
public:
    QMap<QString, QString> brandMap() const override { return brands; }
    QMap<QString, QString> brands;
};

struct ProjectSpec
{
    int vendorId = 4;
    int deviceType = 140;
    int modelId = 65535;
    QString modelName;
    quint32 requiredHwFeatures = 0;
    bool fullUserSelection = false;
};

//! A named preset row of a project.
struct Row
{
    QString name;
    const Tebik::DPreset *preset;
};

inline QString rowName(int i)
{
    return QStringLiteral("F%1").arg(i);
}

/*!
 * A Designer project file in dir with these settings and rows, open as the
 * working project. Only one can be open at a time.
 */
inline std::shared_ptr<Tebil::DbManager> projectWith(const QTemporaryDir &dir, const ProjectSpec &spec,
                                                     const QList<Row> &rows, const FixedBrands *brands = nullptr)
{
    static const FixedBrands noBrands;
    // A fresh file each time: the working project keeps the rows of its file.
    const QString path = dir.filePath(QStringLiteral("project.hmxp"));
    QFile::remove(path);
    auto project = Tebil::DbManager::createWorkingProject(&SyncTest::repository(), brands ? brands : &noBrands, path);
    QSqlQuery q(project->connection());
    q.prepare(QStringLiteral("UPDATE project_settings SET device_type_id=?, vendor_id=?, model_id=?, model_name=?, "
                             "revision=1, required_hw_features=?, is_full_user_selection_mode=?"));
    q.addBindValue(spec.deviceType);
    q.addBindValue(spec.vendorId);
    q.addBindValue(spec.modelId);
    q.addBindValue(spec.modelName.isNull() ? QString(QLatin1String("")) : spec.modelName);
    q.addBindValue(qint64(spec.requiredHwFeatures));
    q.addBindValue(spec.fullUserSelection ? 1 : 0);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    project->projectSettings()->clearCache();
    project->connection().transaction();
    int pos = 0;
    for (const Row &row : rows) {
        q.prepare(QStringLiteral("INSERT INTO presets(name, xml, pos) VALUES (?, ?, ?)"));
        q.addBindValue(row.name);
        q.addBindValue(QString::fromUtf8(Tebik::presetToXml(*row.preset)));
        q.addBindValue(pos++);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    project->connection().commit();
    project->reloadModels();
    return std::shared_ptr<Tebil::DbManager>(std::move(project));
}

//! Rows named F0.. of one preset.
inline QList<Row> rowsOf(const Tebik::DPreset *preset, int count)
{
    QList<Row> rows;
    for (int i = 0; i < count; ++i)
        rows.append({rowName(i), preset});
    return rows;
}

/*!
 * Device definition data exported from such a project (with preset images
 * when asked) and opened read-only.
 */
inline std::shared_ptr<Tebil::DbManager> dddWith(const QTemporaryDir &dir, const ProjectSpec &spec,
                                                 const QList<Row> &rows, bool withImages,
                                                 const QMap<QString, QString> &brands = {})
{
    const QString target = dir.filePath(QStringLiteral("presets.ddd"));
    {
        FixedBrands source;
        source.brands = brands;
        const auto project = projectWith(dir, spec, rows, &source);
        EXPECT_EQ(project->exportDdd(target, withImages, true, false), 0);
    }
    return Tebil::DbManager::openReadOnly(&SyncTest::repository(), target);
}

} // namespace UploadTest
