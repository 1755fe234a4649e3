// The name validators of the creator over the real custom-control manager,
// which learns a controller from a simulated amplifier (device manager bound
// to 127.0.5.1), and over the creator's control list: lengths, Latin-1,
// names taken, fixups and when attached fields must validate again.
#include "creatorfixture.h"

#include "tebil/cus/namevalidators.h"

#include <QSignalSpy>

using namespace CreatorTest;
using Tebil::Cus::NameValidator;
using Tebil::Cus::NameValidatorCtl;

namespace {

// U+20AC lies outside Latin-1, which ends at U+00FF. The é (U+00E9) in the table below is inside
// it and has to pass.
const QString Euro = QString::fromUtf8("\u20ac");

// QValidator::validate takes text and cursor by non-const reference and may edit both, so it works
// on the by-value copy and a throwaway position. Only the state comes back, and any edit is
// dropped.
QValidator::State validate(const QValidator &validator, QString text)
{
    int pos = 0;
    return validator.validate(text, pos);
}

// The fixup edits its argument in place. The by-value parameter leaves the caller's text alone and
// becomes the result.
QString fixedUp(const QValidator &validator, QString text)
{
    validator.fixup(text);
    return text;
}

class Validators : public CreatorFixture
{
protected:
    //! Adds an amplifier that carries a controller of that name and waits until the manager knows it.
    void addAmpWithController(quint32 id, const char *cusConId, const QString &name)
    {
        std::unique_ptr<ManagerTest::Amp2> amp = LocalAmps::makeAmp2(id);
        // The definition has to be on the amplifier before the amplifier is added, so that the
        // controller is already there when the manager looks for it. The move below also leaves
        // amp empty.
        ManagerTest::install(*amp, ManagerTest::definition(cusConId, name, {control("Vol", CusConCtlType::Gain, {{id, 0}})}));
        add(std::move(amp));
        // The manager learns the name through queued exchanges with the device, so the event loop
        // has to run until the name turns up. On a time-out the assertion ends only this helper,
        // not the test that called it.
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return cus.cusConNames().contains(name); }, 5000));
    }
};

TEST_F(Validators, ControllerNamesFitTheDevicesAndAreNotTakenByAnotherController)
{
    NameValidator validator(&cus);
    // The spy is attached before the amplifier is added, or the signals of its discovery would be
    // missed. How many there are is not fixed, hence "at least one" below.
    QSignalSpy changed(&validator, &QValidator::changed);
    addAmpWithController(AmpA, "taken-id", "Stage Left");
    EXPECT_GE(changed.count(), 1);
    validator.setCurrentName("Balcony");

    // A QLineEdit refuses input that is Invalid but lets the user go on typing from Intermediate.
    // Too long (over 31) or not Latin-1 is therefore Invalid, while an empty or taken name is
    // Intermediate: "Stage Left" can still grow into a free name. The comparison respects case,
    // and "Balcony " still counts as the current name.
    const struct
    {
        QString text;
        QValidator::State state;
    } cases[] = {
        {"", QValidator::Intermediate},
        {QString(31, 'x'), QValidator::Acceptable},
        {QString(32, 'x'), QValidator::Invalid},
        {"Caf" + Euro, QValidator::Invalid},
        {QString::fromUtf8("Caf\u00e9"), QValidator::Acceptable},
        {"Stage Left", QValidator::Intermediate},
        // Taken without the blank it ends in, the name is the other controller's.
        {"Stage Left ", QValidator::Intermediate},
        {"stage left", QValidator::Acceptable},
        {"Stage", QValidator::Acceptable},
        {"Balcony", QValidator::Acceptable},
        {"Balcony ", QValidator::Acceptable},
    };
    for (const auto &c : cases)
        EXPECT_EQ(validate(validator, c.text), c.state) << c.text.toStdString();

    // The edited controller may keep its name although the network knows it.
    validator.setCurrentName("Stage Left");
    EXPECT_EQ(validate(validator, "Stage Left"), QValidator::Acceptable);
}

TEST_F(Validators, ControlNamesFitTheDevicesAndAreNotTakenByAControlOfTheSameKind)
{
    // One control of each of two kinds shows that a name is taken only within its kind: "Main" is
    // refused for Gain but free for Delay, and "Late" the other way round.
    model.addControl(control("Main", CusConCtlType::Gain));
    model.addControl(control("Late", CusConCtlType::Delay));
    NameValidatorCtl validator(&model);
    // Until a kind is set no control counts as being of the same kind, so both existing names are
    // Acceptable in the NOTSET rows.
    EXPECT_EQ(validator.ctlType(), CusConCtlType::NOTSET);

    const struct
    {
        CusConCtlType kind;
        QString text;
        QValidator::State state;
    } cases[] = {
        {CusConCtlType::NOTSET, "", QValidator::Intermediate},
        {CusConCtlType::NOTSET, "Main", QValidator::Acceptable},
        {CusConCtlType::NOTSET, "Late", QValidator::Acceptable},
        {CusConCtlType::Gain, QString(23, 'x'), QValidator::Acceptable},
        {CusConCtlType::Gain, QString(24, 'x'), QValidator::Invalid},
        {CusConCtlType::Gain, Euro, QValidator::Invalid},
        {CusConCtlType::Gain, "", QValidator::Intermediate},
        {CusConCtlType::Gain, "Main", QValidator::Intermediate},
        {CusConCtlType::Gain, "main", QValidator::Acceptable},
        {CusConCtlType::Gain, "Late", QValidator::Acceptable},
        {CusConCtlType::Delay, "Late", QValidator::Intermediate},
        {CusConCtlType::Delay, "Main", QValidator::Acceptable},
    };
    for (const auto &c : cases) {
        // One validator serves every row, so the kind has to be set before the text is judged.
        // Otherwise the row would be checked against the kind of the previous one.
        validator.setCtlType(c.kind);
        EXPECT_EQ(validate(validator, c.text), c.state) << int(c.kind) << " " << c.text.toStdString();
    }
}

TEST_F(Validators, FixupsSimplifyCutAndReplaceWhatADeviceCannotKeep)
{
    NameValidator controller(&cus);
    NameValidatorCtl ctl(&model);
    // The text has 42 characters, over both limits. Simplified it has exactly 31, so the
    // controller name keeps every word, while the control name is cut after 23, in the middle of
    // "system". White space is touched only when the text is too long: 23 blanks stay as they are.
    const QString longText = "  Front   of   house   main   system  left";
    const struct
    {
        const QValidator *validator;
        QString text;
        QString fixed;
    } cases[] = {
        {&controller, QString(32, 'x'), QString(31, 'x')},
        {&controller, longText, QString("Front of house main system left").left(31)},
        // Shorter texts keep their white space.
        {&controller, "  Front   of  ", "  Front   of  "},
        {&controller, "Caf" + Euro, "Caf?"},
        {&ctl, QString(24, 'x'), QString(23, 'x')},
        {&ctl, longText, QString("Front of house main sys")},
        {&ctl, QString(23, ' '), QString(23, ' ')},
        {&ctl, Euro + " Gain", "? Gain"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString fixed = fixedUp(*c.validator, c.text);
        EXPECT_EQ(fixed, c.fixed);
        // A fixed text must be one that a field would accept as input. Intermediate is allowed
        // here, as a fixup does not promise a free name.
        EXPECT_NE(validate(*c.validator, fixed), QValidator::Invalid);
    }
}

TEST_F(Validators, AttachedFieldsValidateAgainWhenTheNamesInUseMayHaveChanged)
{
    NameValidator controller(&cus);
    NameValidatorCtl ctl(&model);
    QSignalSpy controllerChanged(&controller, &QValidator::changed);
    QSignalSpy ctlChanged(&ctl, &QValidator::changed);

    addAmpWithController(AmpA, "found-id", "Found");
    // Discovery may signal more than once, so the count so far is taken as the base and the later
    // steps are checked exactly against it.
    const int afterFound = controllerChanged.count();
    EXPECT_GE(afterFound, 1);
    EXPECT_EQ(validate(controller, "Found"), QValidator::Intermediate);
    // Deleting the synchroniser frees its name at once: the signal and the new answer are checked
    // without running the event loop in between.
    delete cus.syncer("found-id");
    EXPECT_EQ(controllerChanged.count(), afterFound + 1);
    EXPECT_EQ(validate(controller, "Found"), QValidator::Acceptable);
    // Another current name changes which taken name is tolerated, so the same text may now get
    // another answer and the fields have to be told.
    controller.setCurrentName("Found");
    EXPECT_EQ(controllerChanged.count(), afterFound + 2);

    ctl.setCtlType(CusConCtlType::Mute);
    EXPECT_EQ(ctlChanged.count(), 1);
    model.addControl(control("Cut", CusConCtlType::Mute));
    EXPECT_EQ(validate(ctl, "Cut"), QValidator::Intermediate);
    // The rename frees "Cut" and takes "Silence". The count below covers the insertion and the
    // rename together: one signal came from setCtlType, so these two steps add exactly one more.
    ASSERT_TRUE(model.setData(model.index(0, 0), "Silence"));
    EXPECT_EQ(ctlChanged.count(), 2);
    EXPECT_EQ(validate(ctl, "Cut"), QValidator::Acceptable);
    EXPECT_EQ(validate(ctl, "Silence"), QValidator::Intermediate);
}

} // namespace
