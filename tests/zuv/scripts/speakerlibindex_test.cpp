// The speaker-library index of the installed program, over archives that its
// own definition builder made from test-written sources.

#include "archivefixture.h"
#include "definitionsources.h"

#include "zuv/scripts/speakerlibindex.h"

#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

using BatchRun::DefinitionSources;
using BatchRun::Sandbox;

namespace {

QJsonObject parsedIndex(const BatchRun::Result &result)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << result;
    EXPECT_TRUE(result.out.endsWith("}\n")) << result;
    return document.object();
}

//! The signature the exported preset database carries, read with plain SQL.
QByteArray signatureOf(const QByteArray &ddd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("presets.ddd"));
    BatchRun::writeBytes(path, ddd);
    const QString connection = QUuid::createUuid().toString();
    QByteArray signature;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT ddd_signature FROM project_settings")) && query.next());
        signature = query.value(0).toByteArray();
    }
    QSqlDatabase::removeDatabase(connection);
    EXPECT_FALSE(signature.isEmpty());
    return signature;
}

QJsonObject component(const QString &id, const QStringList &presets)
{
    return QJsonObject{{"id", id}, {"preset_ids", QJsonArray::fromStringList(presets)}};
}

QJsonObject manufacturer(const QString &id, const QString &line, const QJsonArray &components)
{
    return QJsonObject{{"id", id},
                       {"name", id},
                       {"product_lines", QJsonArray{QJsonObject{{"id", line}, {"components", components}}}}};
}

} // namespace

TEST(BatchIndex, NoArchivesGiveTwoEmptyArrays)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    QDir(box.path()).mkpath(QStringLiteral("empty"));
    const QJsonObject empty{{"ddd_signatures", QJsonArray()}, {"manufacturers", QJsonArray()}};
    for (const QString &folder : {box.path(QStringLiteral("empty")), box.path(QStringLiteral("missing"))}) {
        const BatchRun::Result result = box.run({QStringLiteral("--xovIdx"), folder});
        EXPECT_EQ(result.exitCode, 0) << result;
        EXPECT_EQ(parsedIndex(result), empty) << folder.toStdString();
        EXPECT_TRUE(result.err.contains(QStringLiteral("Parsed DSDs: QList()"))) << result;
    }
    // An empty value stands for the built-in library: three of its demonstration
    // loudspeakers carry speaker presets of the maker's own product line.
    const BatchRun::Result builtIn = box.run({QStringLiteral("--xovIdx"), QString()});
    EXPECT_EQ(builtIn.exitCode, 0) << builtIn;
    const QJsonObject index = parsedIndex(builtIn);
    EXPECT_EQ(index.value(QStringLiteral("ddd_signatures")).toArray().size(), 3) << builtIn;
    const QJsonArray makers = index.value(QStringLiteral("manufacturers")).toArray();
    ASSERT_EQ(makers.size(), 1) << builtIn;
    // The index knows a maker only by the id its product lines begin with, and names it by that id.
    EXPECT_EQ(makers.at(0).toObject().value(QStringLiteral("id")).toString(), QStringLiteral("yx"));
    EXPECT_EQ(makers.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("yx"));
    EXPECT_TRUE(builtIn.err.contains(QStringLiteral("Parsed DSDs: QList(DsdId(\"generic.preset_lib\"), "
                                                    "DsdId(\"zuv.bc16\"), DsdId(\"zuv.la8\"), "
                                                    "DsdId(\"zuv.ps12\"), DsdId(\"zuv.sub18\"))")))
        << builtIn;
}

TEST(BatchIndex, DefinitionsMergeByManufacturerLineAndComponentInDefinitionIdOrder)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    DefinitionSources sources(box);
    struct Definition
    {
        QString id;
        ArchiveFixture::DddOptions options;
    };
    // Built in this order; the index follows the ids, and the manufacturers their first appearance.
    const Definition definitions[] = {
        {QStringLiteral("cc"), {176, 4, false, {"q"}, 0, "A.B.C", "x", ""}},
        {QStringLiteral("bb"), {176, 4, false, {"p2", "p3"}, 0, "m.l", "c1", ""}},
        {QStringLiteral("aa"), {176, 4, false, {"p1", "p2"}, 0, "m.l", "c1", ""}},
        {QStringLiteral("dd"), {176, 4, false, {"z"}, 0, "z.z", "z", ""}},
    };
    QMap<QString, QByteArray> signatures;
    for (const Definition &d : definitions) {
        const QByteArray ddd = ArchiveFixture::makeDdd(d.options);
        signatures.insert(d.id, signatureOf(ddd));
        sources.write(d.id, ArchiveFixture::minimalDescriptor(d.id), {{QStringLiteral("presets.ddd"), ddd}});
        const BatchRun::Result built = sources.build(d.id);
        ASSERT_EQ(built.exitCode, 0) << built;
    }
    QDir work(box.path());
    work.mkpath(QStringLiteral("lib/sub"));
    for (const QString &id : {QStringLiteral("cc"), QStringLiteral("aa"), QStringLiteral("bb")})
        ASSERT_TRUE(QFile::copy(work.filePath(id + ".tvsd"), work.filePath("lib/" + id + ".tvsd")));
    // Neither a subfolder nor a hidden file is indexed.
    ASSERT_TRUE(QFile::copy(work.filePath("dd.tvsd"), work.filePath("lib/sub/dd.tvsd")));
    ASSERT_TRUE(QFile::copy(work.filePath("dd.tvsd"), work.filePath("lib/.dd.tvsd")));

    const BatchRun::Result result = box.run({QStringLiteral("--xovIdx"), work.filePath(QStringLiteral("lib"))});
    ASSERT_EQ(result.exitCode, 0) << result;
    const QJsonObject expected{
        {"manufacturers",
         QJsonArray{manufacturer("m", "l", QJsonArray{component("c1", {"p1", "p2", "p3"})}),
                    manufacturer("A", "B.C", QJsonArray{component("x", {"q"})})}},
        {"ddd_signatures",
         QJsonArray{QString::fromLatin1(signatures.value("aa").toBase64()),
                    QString::fromLatin1(signatures.value("bb").toBase64()),
                    QString::fromLatin1(signatures.value("cc").toBase64())}}};
    EXPECT_EQ(parsedIndex(result), expected) << result;
    EXPECT_TRUE(result.err.contains(QStringLiteral("Parsed DSDs: QList(DsdId(\"aa\"), DsdId(\"bb\"), DsdId(\"cc\"))")))
        << result;
}

TEST(BatchIndex, FindOrAppendReturnsTheFirstMatchOrTheAppendedObject)
{
    QJsonArray array{QJsonObject{{"id", "a"}, {"n", 1}}, QJsonObject{{"id", "b"}}, QJsonObject{{"id", "a"}, {"n", 2}}};
    const QPair<int, QJsonObject> found = Zuv::findOrAppendById(array, QStringLiteral("a"));
    EXPECT_EQ(found.first, 0);
    EXPECT_EQ(found.second.value("n").toInt(), 1);
    EXPECT_EQ(array.size(), 3);
    const QPair<int, QJsonObject> appended = Zuv::findOrAppendById(array, QStringLiteral("c"));
    EXPECT_EQ(appended.first, 3);
    EXPECT_EQ(appended.second, (QJsonObject{{"id", "c"}}));
    EXPECT_EQ(array.last().toObject(), appended.second);
}
