#include "tebil/devconfig/presetlistservices.h"

#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebik/style/liststyle.h"
#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devpresets/validation/validationreport.h"

#include "devpresetfixture.h"

#include <QPixmap>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>

using namespace DevPresetTest;
using Tebil::HmxpPresetListSqlModel;

namespace {

int gConnection = 0;

class PresetListChecks : public DevPresets
{
protected:
    void SetUp() override
    {
        Tebil::registerDeveloperPresetListChecks();
        mContext->set("measurement-delay", 0.0, 0);
        mContext->set("available-inputs", QVariant::fromValue(QList<Tebik::Inputtype>{
                                              Tebik::Inputtype::User1, Tebik::Inputtype::User2, Tebik::Inputtype::UserSum}));
        mName = QStringLiteral("presetlistchecks_%1").arg(++gConnection);
        mDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mName);
        mDb.setDatabaseName(mDir.filePath(QStringLiteral("project.hmxp")));
        ASSERT_TRUE(mDb.open());
        ASSERT_TRUE(QSqlQuery(mDb).exec(QStringLiteral("CREATE TABLE presets (id INTEGER PRIMARY KEY, name TEXT NOT "
                                                       "NULL, xml TEXT NOT NULL, pos INTEGER)")));
        mList = std::make_unique<HmxpPresetListSqlModel>(QStringLiteral("presets"), sRepo, mContext, nullptr, mDb);
        mList->setEditStrategy(QSqlTableModel::OnFieldChange);
    }

    void TearDown() override
    {
        mList.reset();
        mDb.close();
        mDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(mName);
    }

    //! A 6500 preset of one output that fits its device and passes validation.
    std::unique_ptr<Tebik::DPreset> plain()
    {
        auto p = preset(6500);
        p->deviceItem()->setChildCount(QStringLiteral("output"), 1);
        p->deviceItem()->child(QStringLiteral("output"))->setChildValue(QStringLiteral("iirs-configurable"), false);
        return p;
    }

    int add(const QString &name, const Tebik::DPreset &p)
    {
        return add(name, Tebik::PresetCipher::encrypt(Tebik::presetToXml(p)));
    }

    int add(const QString &name, const QByteArray &payload)
    {
        QSqlQuery q(mDb);
        q.prepare(QStringLiteral("INSERT INTO presets(name, xml, pos) VALUES(?, ?, (SELECT COUNT(*) FROM presets))"));
        q.addBindValue(name);
        q.addBindValue(payload);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toInt();
    }

    QTemporaryDir mDir;
    QString mName;
    QSqlDatabase mDb;
    std::unique_ptr<HmxpPresetListSqlModel> mList;
};

QString tagsOf(const QList<Tebik::PresetIssue> &issues)
{
    QStringList tags;
    for (const Tebik::PresetIssue &issue : issues)
        tags << QStringLiteral("%1:%2").arg(issue.code).arg(issue.addresses.value(0).toString());
    return tags.join(QLatin1Char(' '));
}

} // namespace

TEST_F(PresetListChecks, StateIconColourAndToolTipFollowTheIssues)
{
    ASSERT_TRUE(plain()->validate().isEmpty()) << tagsOf(plain()->validate()).toStdString();
    Tebil::setWarningRowIconSource([] {
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::yellow);
        return QIcon(pixmap);
    });
    struct Case
    {
        const char *name;
        std::function<void(Tebik::DPreset &)> change;
        int state;
        bool reportable;
        bool toolTip;
    };
    const QList<Case> cases{
        {"clean", [](Tebik::DPreset &) {}, 0, false, false},
        {"older peak limiter threshold",
         [](Tebik::DPreset &p) {
             p.item(addr("/device/output/band-peaklimiter[1]"))->addChild(QStringLiteral("powerthreshold"))->setValue(100.0);
         },
         1, false, true},
        {"threshold out of range",
         [](Tebik::DPreset &p) { set(p, "/device/output/band-peaklimiter[0]/threshold-vpk", 800.0); },
         0, false, true},
        {"inconsistent limiter type",
         [](Tebik::DPreset &p) {
             p.deviceItem()->child(QStringLiteral("output"))->setChildValue(QStringLiteral("limiter-type"), 0);
         },
         2, true, true},
        {"more biquads than the device has",
         [](Tebik::DPreset &p) {
             Tebik::TreeItem *o = p.deviceItem()->child(QStringLiteral("output"));
             o->setChildCount(QStringLiteral("eq"), 20);
             for (Tebik::TreeItem *eq : o->children(QStringLiteral("eq")))
                 eq->setChildValue(QStringLiteral("active"), true);
             // Crossover filters need a crossover type that has them.
             set(p, "/device/xover-type", 4);
             o->setChildCount(QStringLiteral("filter"), 3);
             for (Tebik::TreeItem *f : o->children(QStringLiteral("filter"))) {
                 f->setChildValue(QStringLiteral("active"), true);
                 f->setChildValue(QStringLiteral("max-order"), 10);
                 f->setChildValue(QStringLiteral("order"), 10);
             }
         },
         2, false, false},
    };
    for (const Case &c : cases) {
        auto p = plain();
        c.change(*p);
        add(QString::fromLatin1(c.name), *p);
    }
    ASSERT_TRUE(mList->select());
    ASSERT_EQ(mList->rowCount(), cases.size());
    for (int row = 0; row < cases.size(); ++row) {
        const Case &c = cases.at(row);
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(tagsOf(mList->parsedPreset(row)->validate()).toStdString());
        EXPECT_EQ(mList->presetState(row), c.state);
        EXPECT_EQ(mList->hasReportableIssues(row), c.reportable);
        const QModelIndex name = mList->index(row, 1);
        EXPECT_EQ(mList->data(name, Qt::DecorationRole).value<QIcon>().isNull(), c.state == 0 && !c.reportable);
        EXPECT_EQ(mList->data(name, Qt::ForegroundRole).isValid(), c.state != 0);
        if (c.state != 0) {
            EXPECT_EQ(mList->data(name, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        }
        // The whole name, which a narrow list cuts short, and after it the issues the report tells.
        const QString tip = mList->data(name, Qt::ToolTipRole).toString();
        if (c.toolTip) {
            EXPECT_EQ(tip, QStringLiteral("<p>%1</p>").arg(QString::fromLatin1(c.name))
                               + Tebil::presetValidationReport(mList->parsedPreset(row)->validate(), false));
        } else {
            EXPECT_EQ(tip, QString::fromLatin1(c.name));
        }
    }
    EXPECT_FALSE(mList->allPresetsUsable());
    EXPECT_FALSE(mList->allPresetsOkay());
    EXPECT_TRUE(mList->noUnreadablePresets());
    Tebil::setWarningRowIconSource(nullptr);
}

TEST_F(PresetListChecks, IssueRulesOnTheirOwn)
{
    const auto issue = [](int code, const char *address) {
        Tebik::PresetIssue i;
        i.code = code;
        if (address)
            i.addresses.append(addr(address));
        return i;
    };
    const struct
    {
        Tebik::PresetIssue issue;
        bool reportable;
    } cases[] = {
        {issue(3, "/device/output/delay"), false},
        {issue(1, "/device/output[1]/crossover-fir"), false},
        {issue(1, "/device/output[2]/fir-latency"), false},
        {issue(1, "/device/output/band-peaklimiter/powerthreshold"), false},
        {issue(1, "/device/output/Powerthreshold"), true},
        {issue(1, nullptr), true},
        {issue(0, "/device/output/fir-latency"), true},
        {issue(2, "/device/output/crossover-fir"), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HmxpPresetListSqlModel::isReportable(c.issue), c.reportable) << tagsOf({c.issue}).toStdString();
}

TEST_F(PresetListChecks, UnreadableRowsAreCheckedOnceAndRecoverWhenSaved)
{
    add(QStringLiteral("Good"), *plain());
    add(QStringLiteral("Broken"), QByteArray("not a preset"));
    ASSERT_TRUE(mList->select());
    EXPECT_EQ(mList->presetState(1), 3);
    EXPECT_FALSE(mList->noUnreadablePresets());
    EXPECT_FALSE(mList->allPresetsUsable());

    QSignalSpy changed(mList.get(), &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(mList->checkPreset(nullptr, 1));
    EXPECT_EQ(changed.count(), 0);
    // A clean row checked again without change answers false and stays quiet.
    EXPECT_FALSE(mList->checkPreset(mList->parsedPreset(0), 0));
    EXPECT_EQ(changed.count(), 0);

    auto p = plain();
    EXPECT_TRUE(mList->checkPreset(p.get(), 1));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(mList->presetState(1), 0);
    ASSERT_TRUE(mList->setPreset(1, *p));
    EXPECT_TRUE(mList->noUnreadablePresets());
}

TEST_F(PresetListChecks, CrossoverPresetsOfOneIdentityAreBothErrors)
{
    const auto crossover = [this] {
        auto p = sRepo->createOwnedPreset(4000);
        p->setContext(mContext);
        Tebik::TreeItem *meta = p->deviceItem()->child(QStringLiteral("speaker-meta"));
        meta->setChildValue(QStringLiteral("product-line-id"), QStringLiteral("X1"));
        meta->setChildValue(QStringLiteral("speaker-component-id"), QStringLiteral("C7"));
        meta->setChildValue(QStringLiteral("preset-id"), QStringLiteral("p1"));
        return p;
    };
    add(QStringLiteral("A"), *crossover());
    add(QStringLiteral("B"), *crossover());
    ASSERT_TRUE(mList->select());
    EXPECT_EQ(mList->presetState(0), 2);
    EXPECT_EQ(mList->presetState(1), 2);
    EXPECT_FALSE(mList->allPresetsUsable());
}

TEST_F(PresetListChecks, RepairRewritesThePayloadOfRepairedPresetsOnly)
{
    auto old = plain();
    set(*old, "/device/output/impedance", 8.0);
    old->item(addr("/device/output/band-peaklimiter[1]"))->addChild(QStringLiteral("powerthreshold"))->setValue(100.0);
    const int clean = add(QStringLiteral("Clean"), *plain());
    const int repaired = add(QStringLiteral("Old"), *old);
    ASSERT_TRUE(mList->select());
    ASSERT_EQ(mList->presetState(1), 1);
    const auto payload = [this](int id) {
        QSqlQuery q(mDb);
        q.prepare(QStringLiteral("SELECT xml FROM presets WHERE id=?"));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray();
    };
    const QByteArray cleanBefore = payload(clean);
    const QByteArray oldBefore = payload(repaired);

    const QMultiMap<int, Tebik::PresetIssue> result = mList->repairPresets();
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result.firstKey(), repaired);
    EXPECT_EQ(payload(clean), cleanBefore);
    const QByteArray oldAfter = payload(repaired);
    EXPECT_NE(oldAfter, oldBefore);
    const int row = mList->rowOfId(repaired);
    EXPECT_EQ(mList->presetState(row), 0);
    // What select() reads back from the new payload is the repaired preset.
    ASSERT_TRUE(mList->select());
    EXPECT_FALSE(mList->parsedPreset(row)->contains(addr("/device/output/band-peaklimiter[1]/powerthreshold")));
    EXPECT_DOUBLE_EQ(get(*mList->parsedPreset(row), "/device/output/band-peaklimiter[1]/threshold-vpk").toDouble(), 40.0);

    // Nothing left to repair: no entry and no write.
    EXPECT_TRUE(mList->repairPresets().isEmpty());
    EXPECT_EQ(payload(repaired), oldAfter);
}

TEST_F(PresetListChecks, MicrophoneDistancesComeFromTheFirstPresetReferringToAMeasurement)
{
    const auto withDistance = [this](double distance, QList<int> measurements) {
        auto p = plain();
        p->deviceItem()->setChildCount(QStringLiteral("output"), measurements.size());
        for (int i = 0; i < measurements.size(); ++i)
            p->deviceItem()->child(QStringLiteral("output"), i)->setChildValue(QStringLiteral("measurement-id"),
                                                                              measurements.at(i));
        set(*p, "/device/measurement-mic-distance", distance);
        return p;
    };
    struct Case
    {
        const char *name;
        QList<std::pair<double, QList<int>>> presets;
        QHash<int, double> distances;
        bool consistent;
    };
    const Case cases[] = {
        {"first stays", {{2.0, {3, 4}}, {5.0, {4, 6}}}, {{3, 2.0}, {4, 2.0}, {6, 5.0}}, false},
        {"fuzzy equal", {{4.0, {3}}, {4.0 + 1e-13, {3}}}, {{3, 4.0}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QSqlQuery(mDb).exec(QStringLiteral("DELETE FROM presets")));
        for (const auto &entry : c.presets)
            add(QStringLiteral("P"), *withDistance(entry.first, entry.second));
        add(QStringLiteral("Broken"), QByteArray("skipped"));
        ASSERT_TRUE(mList->select());
        const Tebil::MicDistanceMap map = mList->micDistancesByMeasurement();
        EXPECT_EQ(map.distances, c.distances);
        EXPECT_EQ(map.consistent, c.consistent);
    }
}

TEST_F(PresetListChecks, InputsTheDeviceLacksAreListedPerPresetInput)
{
    auto p = plain();
    setInputTypes(*p, {3, 1, 7, 7});
    add(QStringLiteral("Mixed"), *p);
    add(QStringLiteral("Broken"), QByteArray("skipped"));
    auto q = plain();
    setInputTypes(*q, {0, 2});
    add(QStringLiteral("Fits"), *q);
    ASSERT_TRUE(mList->select());
    // A device of type 65 with the first three hardware flags offers the inputs 0, 1 and 2.
    Tebik::DeviceData device;
    Tebik::DeviceData::Block &block = *device.rawBlock();
    block[0] = 65;
    block[1] = 0;
    for (int bit = 0; bit < 3; ++bit)
        device.setHardwareFlag(bit, true);
    ASSERT_EQ(Tebil::inputChoicesForDevice(device), (QList<int>{0, 1, 2}));
    const QList<Tebil::UninstalledInputRef> expected{
        {QStringLiteral("Mixed"), 3}, {QStringLiteral("Mixed"), 7}, {QStringLiteral("Mixed"), 7}};
    EXPECT_EQ(Tebil::findUninstalledInputs(*mList, device), expected);
}
