/*
 * Turns a command line into a message to a running instance, an unattended batch run or the
 * interactive main window. runApplication() drives the whole path, and the helpers before it each
 * prepare one stage from the parsed options. The order of stages matters: environment and
 * attributes come before the application object, the parser before the log handler it configures,
 * and library registration before the configuration repository. Batch and interactive runs share
 * that repository, and the code their event loop returns becomes the exit code.
 */
#include "zuv/app/startup.h"
#include "zuv/app/englishplurals.h"
#include "zuv/app/startuptiming.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/protocol/transport/ipdataexchanger.h"
#include "tebik/widgets/style/contrast.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/plots/levelmeter.h"
#include "tebik/widgets/prompt.h"
#include "tebil/beamsteering/optimizerlog.h"
#include "tebil/devconfig/presetlistservices.h"
#include "tebil/devpresets/developerpresetdescription.h"
#include "tebil/devpresets/userpresets/userpresetdescription.h"
#include "tebil/simulation/simulation.h"
#include "zuv/app/application.h"
#include "zuv/app/appresources.h"
#include "zuv/app/appstyle.h"
#include "zuv/app/logging.h"
#include "zuv/app/outputdirectory.h"
#include "zuv/app/productname.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/scripts/scriptrunner.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"

#include <QCommandLineParser>
#include <QDebug>
#include <QDir>
#include <QFontDatabase>
#include <QHostAddress>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QSplashScreen>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <memory>

namespace Zuv {

namespace {

constexpr int handOverTimeoutMs = 100;
// What a text needs to read on its ground.
constexpr double minimumTextContrast = 4.5;

// Built twice per run: a temporary before the application object, just for the switch names, and a
// second one for the parser. A default given here is what value() returns for an absent option, so
// without --redrawItv the text is "20".
struct Options
{
    QCommandLineOption log{QStringLiteral("log"), QString(), QStringLiteral("loggingMode"),
                           QStringLiteral("circular")};
    QCommandLineOption flashMbit{QStringLiteral("flash_mbit"), QString(), QStringLiteral("flashSize"),
                                 QStringLiteral("16")};
    QCommandLineOption itf{QStringLiteral("itf"), QString(), QStringLiteral("itf")};
    QCommandLineOption qstyle{QStringLiteral("qstyle"), QString(), QStringLiteral("qss")};
    QCommandLineOption redrawItv{QStringLiteral("redrawItv"), QString(), QStringLiteral("redrawItv"),
                                 QStringLiteral("20")};
    QCommandLineOption xovIdx{QStringLiteral("xovIdx"), QString(), QStringLiteral("speakerLibDir")};
    QCommandLineOption dsdgen{QStringLiteral("dsdgen"), QString(), QStringLiteral("libSrcDir")};
    QCommandLineOption suffixes{QStringLiteral("suffixes")};
    QCommandLineOption skipValidation{QStringLiteral("skipValidation")};
    QCommandLineOption d3v{QStringLiteral("d3v")};
    QCommandLineOption d3mo{QStringLiteral("d3mo")};
    QCommandLineOption paddgen{QStringLiteral("paddgen"), QString(), QStringLiteral("libSrcDir")};
    QCommandLineOption scriptDad{QStringLiteral("scriptDad"), QString(), QStringLiteral("dadScript")};
    QCommandLineOption recompute{QStringLiteral("recompute"), QString(), QStringLiteral("recompute")};
    QCommandLineOption patchScenario{QStringLiteral("patchScenario"), QString(), QStringLiteral("scenario")};
    QCommandLineOption momLog{QStringLiteral("momLog"), QString(), QStringLiteral("momLog")};

    Options()
    {
        // The flags must be set before addTo(), because the parser stores copies of the options.
        for (QCommandLineOption *o : {&qstyle, &d3v, &d3mo, &scriptDad, &recompute, &patchScenario, &momLog})
            hide(*o);
    }

    // Qt knows this flag from 5.8 on; with an older Qt the function does nothing and the options
    // stay listed.
    static void hide(QCommandLineOption &option)
    {
#if QT_VERSION >= QT_VERSION_CHECK(5, 8, 0)
        option.setFlags(QCommandLineOption::HiddenFromHelp);
#endif
    }

    void addTo(QCommandLineParser &parser) const
    {
        parser.addOptions({log, flashMbit, itf, qstyle, redrawItv});
        for (const QCommandLineOption *o :
             {&xovIdx, &dsdgen, &suffixes, &skipValidation, &d3v, &d3mo, &paddgen, &scriptDad, &recompute,
              &patchScenario, &momLog})
            parser.addOption(*o);
        parser.addVersionOption();
        parser.addPositionalArgument(QStringLiteral("file"), QString(), QStringLiteral("[file...]"));
    }

    //! The batch switches in the order their modes start.
    QList<const QCommandLineOption *> batchSwitches() const
    {
        // This list also decides what counts as a batch run: a mode missing here would open the
        // main window instead. Switches such as --skipValidation and --recompute only refine a
        // mode, so on their own they do not make a run a batch run.
        return {&xovIdx, &dsdgen, &paddgen, &scriptDad, &suffixes, &patchScenario};
    }
};

/*!
 * A batch mode, --help or --version needs no screen: without a display
 * server they would otherwise abort in the platform plug-in before their
 * first line, so they run on the offscreen platform unless one was chosen.
 */
void chooseOffscreenWithoutDisplay(int argc, char **argv, const Options &options)
{
    // QT_QPA_PLATFORM counts as chosen even when it is set to nothing, while an empty DISPLAY or
    // WAYLAND_DISPLAY counts as no display.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    QStringList screenless{QStringLiteral("help"), QStringLiteral("version")};
    for (const QCommandLineOption *o : options.batchSwitches())
        screenless << o->names();
    bool screenlessRun = false;
    for (int i = 1; i < argc && !screenlessRun; ++i) {
        // The raw arguments are scanned because the parser needs the application object, and
        // creating that object already loads the platform plug-in. For "--xovIdx=lib", mid(2)
        // gives "xovIdx=lib" and section() cuts it to "xovIdx", which is in the list.
        const QString arg = QString::fromLocal8Bit(argv[i]);
        screenlessRun = arg == QLatin1String("-h") || arg == QLatin1String("-v")
                        || (arg.startsWith(QLatin1String("--"))
                            && screenless.contains(arg.mid(2).section(QLatin1Char('='), 0, 0)));
    }
    if (screenlessRun)
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

//! Batch runs have no user to answer a box: their notes go to the log.
void warnUser(bool batch, const QString &title, const QString &text)
{
    if (batch)
        qWarning().noquote() << title << ":" << text;
    else
        Tebik::Prompt::instance().warning(nullptr, title, text);
}

// Returns a null address for an empty or unreadable value. A well-formed address that no local
// interface has at the moment is still returned after the warning, so the choice stays in force
// rather than falling back to another interface.
QHostAddress interfaceAddress(const QString &value, bool batch)
{
    if (value.isEmpty())
        return QHostAddress();
    QHostAddress address;
    if (!address.setAddress(value)) {
        warnUser(batch, QCoreApplication::translate("main", "Unrecognized Command Line Option"),
                 QCoreApplication::translate("main", "%1 is not a valid host address. It'll be ignored.").arg(value));
        return QHostAddress();
    }
    if (!Tebik::IpDataExchanger::isLocalInterfaceAddress(address)) {
        warnUser(batch, QCoreApplication::translate("main", "Interface Specified via Command Line Not Found"),
                 QCoreApplication::translate(
                     "main",
                     "The interface %1, configured via command-line option, wasn't found. Until it is available, "
                     "there'll be no network access. To use another network interface, remove or modify the --itf "
                     "command line argument and restart the application.")
                     .arg(value));
    }
    return address;
}

// "console" wins over everything, even in a scripted run, and "session" comes next. Only then does
// --scriptDad pick its own folder; the default "circular" and any other word end in the daily log.
void installLogHandler(const QCommandLineParser &parser, const Options &options)
{
    const QString mode = parser.value(options.log);
    if (mode == QLatin1String("console")) {
        qInstallMessageHandler(Tebik::consoleMessageHandler);
        return;
    }
    Tebik::LogSink &sink = Tebik::logSink();
    if (mode == QLatin1String("session")) {
        Tebik::openSessionLog(sink);
    } else if (parser.isSet(options.scriptDad)) {
        // This is the folder rotateOutputDirectory() has just prepared. Opening the log before
        // that step would let the rename carry the new log away with the old results.
        sink.directory = QDir(QStringLiteral("out"));
        Tebik::openSessionLog(sink);
    } else {
        Tebik::openDailyLog(sink);
    }
    qInstallMessageHandler(Tebik::fileMessageHandler);
}

std::unique_ptr<QSplashScreen> makeSplash()
{
    QPixmap image(QStringLiteral(":/splash.png"));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // The picture takes at most half the available screen width: on a 1920 pixel wide screen,
        // one of 1200 pixels shrinks to 960 and one of 600 keeps its size. An image that failed to
        // load is null and is not scaled.
        const int width = qMin(image.width(), screen->availableGeometry().width() / 2);
        if (!image.isNull() && width > 0)
            image = image.scaledToWidth(width, Qt::SmoothTransformation);
    }
    return std::make_unique<QSplashScreen>(image);
}

BatchRequest batchRequest(const QCommandLineParser &parser, const Options &options, const QHostAddress &itfAddress)
{
    // Keeps an absent option apart from one given an empty value: without --xovIdx the result is
    // nullopt, while "--xovIdx=" yields an empty string that still requests the mode.
    auto valueOf = [&parser](const QCommandLineOption &option) -> std::optional<QString> {
        if (!parser.isSet(option))
            return std::nullopt;
        return parser.value(option);
    };
    BatchRequest request;
    request.xovIdx = valueOf(options.xovIdx);
    request.dsdgen = valueOf(options.dsdgen);
    request.skipValidation = parser.isSet(options.skipValidation);
    request.paddgen = valueOf(options.paddgen);
    request.scriptDad = valueOf(options.scriptDad);
    // Unlike the modes, this is a plain string; the option has no default, so it is empty when not
    // given.
    request.recompute = parser.value(options.recompute);
    request.interfaceAddress = itfAddress;
    request.suffixes = parser.isSet(options.suffixes);
    request.patchScenario = valueOf(options.patchScenario);
    return request;
}

} // namespace

void registerLibraries()
{
    registerLinkedLibraries();
    // Not a library's own registration: the preset-list checks the device configurations run.
    Tebil::registerDeveloperPresetListChecks();
}

QByteArray applicationMessage(const QStringList &positionalArguments)
{
    if (positionalArguments.isEmpty())
        return QByteArrayLiteral("raise");
    // Only the first file travels: "a.x b.x" becomes "open:a.x". The same text is sent to a
    // running instance and handled by the first start's own window, so a change of its form must
    // suit both.
    return QByteArrayLiteral("open:") + positionalArguments.constFirst().toUtf8();
}

int parseRedrawInterval(const QString &text)
{
    bool ok = false;
    // toInt() accepts a number only when the whole text is one, so "20ms" gives -1 just as "0" and
    // "1001" do, while "1" and "1000" pass.
    const int value = text.toInt(&ok);
    return ok && value >= 1 && value <= 1000 ? value : -1;
}

void useAppDataDirectory(const QString &directory)
{
    Tebik::setAppDataDirOverride(directory);
    // This redirects INI settings of the user scope only. Settings objects made without a format
    // follow it because runApplication() later makes INI the default format.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir(directory).filePath(QStringLiteral("settings")));
}

void prepareWindows(const QString &styleDirectory, bool developerMode)
{
    applyApplicationStyle(styleDirectory);
    // Read after the style is applied, so any palette changes made there are kept and only the
    // roles set below are replaced.
    QPalette palette = QGuiApplication::palette();
    palette.setBrush(QPalette::All, QPalette::Link, QBrush(Tebik::GlobalStyleParams::instance()->linkFontColor()));
    // Windows and dialogs the style sheet leaves alone (Qt's own file dialogs, the Designer) select on the
    // palette's colour: white on the base style's blue reads at 3.7:1 only.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // White on this blue reads at about 5.3:1, above the 4.5 asked of the placeholder. The
        // disabled group is not in the loop and keeps the colours of the base style.
        palette.setColor(group, QPalette::Highlight, QColor(31, 111, 178));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        // The base style's placeholder, the text at half its strength, reads at 4:1 on white: it stays lighter
        // than what is typed, but no lighter than a text must be to be read.
        const QColor base = palette.color(group, QPalette::Base);
        // The placeholder gains opacity in steps of 8 until it reads well enough: from 128 it goes
        // to 136, 144 and so on. The cap turns 248 + 8 into 255, the highest valid alpha, and the
        // test for 255 ends the loop even if the full colour never reaches the ratio.
        QColor placeholder = palette.color(group, QPalette::PlaceholderText);
        while (placeholder.alpha() < 255
               && Tebik::contrastRatio(Tebik::composedOver(placeholder, base), base) < minimumTextContrast)
            placeholder.setAlpha(std::min(255, placeholder.alpha() + 8));
        // The blended colour is stored, the same one whose contrast was measured.
        palette.setColor(group, QPalette::PlaceholderText, Tebik::composedOver(placeholder, base));
    }
    QGuiApplication::setPalette(palette);
    Dad::DeviceEditor::setDeveloperView(developerMode);
    // SystemManagerWindow::openHmxSystem() calls this maker the first time the array designer is
    // opened, so the main window's code needs no knowledge of DadMainWindow. Without a maker it
    // logs a warning and returns a null pointer, which is why this must be set before a user can
    // open the designer.
    Man::SystemManagerWindow::setDadWindowMaker([](const Man::SystemManagerWindow::DadWindowContext &context) {
        auto *dad = new Dad::DadMainWindow(context.scenarioDb, context.dsdManagerWindow, context.dddManagerWindow,
                                           context.conWindowFactory, context.scenarioConfig, context.projectManager,
                                           context.connectedDevicesModel, context.parent);
        // The callbacks are optional: an empty one is left unconnected, since calling it when the
        // signal fires would fail.
        if (context.openUserPresetManager)
            QObject::connect(dad, &Dad::DadMainWindow::upmRequestedForDevice, dad, context.openUserPresetManager);
        if (context.openDeviceDoctor)
            QObject::connect(dad, &Dad::DadMainWindow::deviceDoctorRequested, dad, context.openDeviceDoctor);
        return static_cast<QWidget *>(dad);
    });
}

int runApplication(int argc, char **argv, const AppIdentity &identity)
{
    StartupTiming::mark("program loaded");
    // Comes before everything else here that could read settings or application data, so that
    // nothing is taken from the usual per-user folders first.
    const QString overrideDir = qEnvironmentVariable("ZUV_APPDATA_DIR");
    if (!overrideDir.isEmpty())
        useAppDataDirectory(overrideDir);

    chooseOffscreenWithoutDisplay(argc, argv, Options());
    // Qt reads this attribute, like the platform variable set one step earlier, while the
    // application object is built; set afterwards, neither would take effect.
    QApplication::setAttribute(Qt::AA_DisableHighDpiScaling, true);
    QApplication::setStyle(QStringLiteral("fusion"));

    Tebik::Application app(identity.organisation, identity.application, argc, argv);
    initAppResources();
    StartupTiming::mark("application object");

    // Installed first, so that it is asked after any translation.
    EnglishPlurals plurals;
    QCoreApplication::installTranslator(&plurals);
    QTranslator translator;
    (void)translator.load(QStringLiteral("brenholt"), QStringLiteral(":/i18n"));
    const QDir exeDir(QCoreApplication::applicationDirPath());
    QFontDatabase::addApplicationFont(exeDir.filePath(QStringLiteral("SourceHanSansSC-Regular.otf")));
    QFontDatabase::addApplicationFont(exeDir.filePath(QStringLiteral("SourceHanSansSC-Bold.otf")));
    // Qt asks the translator installed last first, so plurals only sees texts this one does not
    // have. Qt keeps just pointers to both, so they must live until the event loop has ended.
    QCoreApplication::installTranslator(&translator);
    // Must precede the parser, which prints this version for --version.
    QCoreApplication::setApplicationVersion(identity.version);

    QCommandLineParser parser;
    const Options options;
    options.addTo(parser);
    // Ends the process itself on --version or an unknown option, so in those cases no output
    // folder is moved and no message is sent.
    parser.process(app);

    // Done before the log handler is installed, because a scripted run may log into this folder. A
    // failure is only reported; the run goes on.
    if (parser.isSet(options.scriptDad) && !rotateOutputDirectory())
        qWarning() << "Cannot prepare the output directory \"out\"";

    const QByteArray message = applicationMessage(parser.positionalArguments());
    bool batch = false;
    for (const QCommandLineOption *o : options.batchSwitches())
        batch = batch || parser.isSet(*o);

    // A batch run works beside an open instance and never hands over. Any other later start passes
    // on just the message, not its options, and exits with 0 once it is delivered. If
    // sendMessage() fails within the timeout, the user is told and the exit code is -1.
    if (app.isSecondaryInstance() && !batch) {
        if (app.sendMessage(message, handOverTimeoutMs))
            return 0;
        const QString product = productDisplayName();
        Tebik::Prompt::instance().critical(
            nullptr, QCoreApplication::translate("main", "%1 Not Responding").arg(product),
            QCoreApplication::translate("main",
                                        "There seems to be antoher open instance of %1, but it is not responding.")
                .arg(product));
        return -1;
    }

    const int flashSizeMbit = parser.value(options.flashMbit).toInt();
    installLogHandler(parser, options);
    // Follows the log handler so that, in a batch run, the note about a bad address reaches the
    // chosen log.
    const QHostAddress itfAddress = interfaceAddress(parser.value(options.itf), batch);

    StartupTiming::mark("command line and log");
    // Created for both kinds of run but shown only in the interactive one.
    std::unique_ptr<QSplashScreen> splash = makeSplash();
    if (batch) {
        qDebug() << "Starting Scriptrun" << identity.organisation << QGuiApplication::applicationDisplayName()
                 << ", version" << identity.version << ", args" << QCoreApplication::arguments();
    } else {
        qDebug() << "Starting" << identity.organisation << QGuiApplication::applicationDisplayName() << ", version"
                 << identity.version;
        splash->show();
        splash->showMessage(identity.version, Qt::AlignBottom | Qt::AlignLeft, Qt::white);
        // The event loop is not running yet; without this call the splash screen might stay
        // unpainted while the libraries and the repository load.
        QCoreApplication::processEvents();
        const QString redraw = parser.value(options.redrawItv);
        const int interval = parseRedrawInterval(redraw);
        // The option's default passes through here as well, so each interactive start without
        // --redrawItv sets 20 ms. A rejected value leaves the level meter's own setting untouched.
        if (interval > 0) {
            Tebik::levelMeterRedrawInterval = interval;
            qDebug() << "Setting Tebik::LevelMeter redraw interval to" << interval << "ms";
        } else {
            qWarning() << "Ignoring illegal redrawItv argument" << redraw.toInt();
        }
    }

    StartupTiming::mark("splash screen");
    QSettings::setDefaultFormat(QSettings::IniFormat);
    registerLibraries();
    StartupTiming::mark("libraries registered");
    // Declared outside both branches, so it outlives the runner or the window that is given its
    // address.
    Tebil::DCRUniversal repository(QDir(Tebil::DCRUniversal::embeddedConfigDir()),
                                   Tebil::DCRUniversal::FileNames::embedded());
    StartupTiming::mark("configuration repository");

    int result = 1;
    if (batch) {
        applyApplicationStyle(QString());
        // Nobody is there to close a message box: an escaped error is logged and ends the run.
        app.setUnattended(true);
        ScriptRunner runner(&repository);
        app.setEscapedErrorReporter([&runner](const QString &what) { runner.reportEscapedError(what); });
        // A mode that finishes while a scripted run is still pending does not end the process;
        // the pending run's own code does.
        QObject::connect(
            &runner, &ScriptRunner::finished, &app,
            [&runner](int code) {
                // The connection is queued, so this question is asked when the signal is
                // delivered, after the code that emitted it has returned. If --suffixes finishes
                // while a --scriptDad run is still pending, its code is dropped and the script's
                // code ends the process.
                if (!runner.hasPendingRun())
                    QCoreApplication::exit(code);
            },
            Qt::QueuedConnection);
        const BatchRequest request = batchRequest(parser, options, itfAddress);
        // The timer fires once exec() is running, so the modes start inside the event loop. The
        // request is copied into the lambda and does not depend on this scope.
        QTimer::singleShot(0, &runner, [&runner, request] { dispatchBatchModes(runner, request); });
        result = app.exec();
        // The reporter refers to runner, which dies at the end of this branch while app lives on,
        // so it is removed first.
        app.setEscapedErrorReporter({});
    } else {
        const QString styleDir = parser.value(options.qstyle);
        if (!styleDir.isEmpty())
            qDebug() << "Live styling dir set to" << styleDir;
        Tebil::Mom::setMomLogDirectory(parser.value(options.momLog));
        Man::SystemManagerWindow::Options windowOptions;
        windowOptions.developerMode = parser.isSet(options.d3v);
        windowOptions.demoDevices = parser.isSet(options.d3mo);
        windowOptions.flashSizeMbit = flashSizeMbit;
        windowOptions.interfaceAddress = itfAddress;
        // The style, the palette and the array designer's maker must be in place before the main
        // window is built and used.
        prepareWindows(styleDir, windowOptions.developerMode);
        StartupTiming::mark("application style");
        Man::SystemManagerWindow window(&repository, windowOptions);
        // Attached before show(), since a watcher added later could miss the first paint.
        StartupTiming::watchFirstPaint(&window);
        window.show();
        StartupTiming::mark("main window shown");
        // Keeps the splash screen up until the main window is displayed, then closes it.
        splash->finish(&window);
        // A file on the first start's command line opens as if a later start had sent it.
        if (!parser.positionalArguments().isEmpty())
            QTimer::singleShot(0, &window, [&window, message] { window.handleApplicationMessage(message); });
        result = app.exec();
    }
    return result;
}

} // namespace Zuv
