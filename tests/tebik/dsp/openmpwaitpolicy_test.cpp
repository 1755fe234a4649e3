#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace {

struct WaitPolicyCase
{
    const char *name;
    QStringList environment; // NAME=value pairs the user set
    const char *policy;      // as the runtime reports what it read
    const char *spinCount;   // null: the runtime's own choice
};

class OpenMpWaitPolicy : public ::testing::TestWithParam<WaitPolicyCase>
{
};

// GNU's runtime prints "  NAME = 'value'", LLVM's (the thread-sanitizer
// build's) "  [host] NAME='value'".
QString setting(const QString &display, const QString &name)
{
    const QRegularExpression line(QStringLiteral("^\\s*(?:\\[host\\]\\s*)?%1\\s*=\\s*'([^']*)'$").arg(name),
                                  QRegularExpression::MultilineOption);
    return line.match(display).captured(1);
}

bool isGnuRuntime(const QString &display)
{
    return !display.contains(QLatin1String("[host]"));
}

// The runtime reads the variables in its library initialiser, once per image
// loaded; the last report is that of the image that keeps running.
TEST_P(OpenMpWaitPolicy, TheRunningImageReadsIt)
{
    const WaitPolicyCase &c = GetParam();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("OMP_WAIT_POLICY"));
    env.remove(QStringLiteral("GOMP_SPINCOUNT"));
    env.insert(QStringLiteral("OMP_DISPLAY_ENV"), QStringLiteral("verbose"));
    for (const QString &pair : c.environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));

    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(ZUV_OPENMP_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(probe.exitCode(), 0);
    const QString output = QString::fromLocal8Bit(probe.readAllStandardError());
    const int last = output.lastIndexOf(QStringLiteral("OPENMP DISPLAY ENVIRONMENT BEGIN"));
    ASSERT_GE(last, 0) << output.toStdString();
    const QString display = output.mid(last);

    EXPECT_EQ(setting(display, QStringLiteral("OMP_WAIT_POLICY")), QLatin1String(c.policy));
    // The spin count is the GNU runtime's own variable; LLVM's ignores it.
    if (c.spinCount != nullptr && isGnuRuntime(display)) {
        EXPECT_EQ(setting(display, QStringLiteral("GOMP_SPINCOUNT")), QLatin1String(c.spinCount));
    }
}

INSTANTIATE_TEST_SUITE_P(
    UserChoices, OpenMpWaitPolicy,
    ::testing::Values(WaitPolicyCase{"noneSet", {}, "PASSIVE", "20000"},
                      WaitPolicyCase{"activeKept", {QStringLiteral("OMP_WAIT_POLICY=active")}, "ACTIVE", nullptr},
                      WaitPolicyCase{"passiveKeptWithoutSpin", {QStringLiteral("OMP_WAIT_POLICY=passive")}, "PASSIVE", "0"},
                      WaitPolicyCase{"spinKept", {QStringLiteral("GOMP_SPINCOUNT=1000")}, "PASSIVE", "1000"}),
    [](const ::testing::TestParamInfo<WaitPolicyCase> &info) { return std::string(info.param.name); });

} // namespace
