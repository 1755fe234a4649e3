/*
 * Pins down the exact message texts of the exception classes and how they behave when copied,
 * rethrown and passed between threads. The message lives in the base class Exception, so it
 * survives when clone() or raise() reduces a subclass to that base. The table-driven test covers
 * the wording, and the later tests cover encoding, cloning and transport through a QFuture.
 * Callers that need the concrete type have to catch it before such a step.
 */
#include "tebik/preset/util/exception.h"

#include "testutil.h"

#include <QtConcurrent>

using namespace Tebik;

namespace {

// The name becomes part of the test name, so it must be unique and may hold only letters and
// digits.
struct MessageCase
{
    const char *name;
    // Returning Exception by value cuts the subclass down to its base, so the text must already be
    // complete when the constructor ends.
    std::function<Exception()> make;
    const char *expected;
};

class ExceptionMessages : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(ExceptionMessages, FormatsExactly)
{
    // what() points into a temporary, and fromUtf8() copies the text before that temporary is
    // destroyed at the end of the expression.
    EXPECT_EQ(QString::fromUtf8(GetParam().make().what()), QString::fromUtf8(GetParam().expected));
}

// An invalid QVariant has neither text nor type name, which leaves two blanks before "()". The
// last two rows guard against filling placeholders one after another: with "%1" and "%2" in a
// template, inserting "%2" first and "x" second would also replace the inserted "%2", giving "x
// has not enough children named x".
INSTANTIATE_TEST_SUITE_P(
    All, ExceptionMessages,
    ::testing::Values(
        MessageCase{"IllegalItemDataDouble", [] { return IllegalItemData(QVariant(12.5), QStringLiteral("gain")); },
                    "Illegal data 12.5 (double) for item of tag gain."},
        MessageCase{"IllegalItemDataString",
                    [] { return IllegalItemData(QVariant(QStringLiteral("x")), QStringLiteral("name")); },
                    "Illegal data x (QString) for item of tag name."},
        MessageCase{"IllegalItemDataInvalid", [] { return IllegalItemData(QVariant(), QStringLiteral("gain")); },
                    "Illegal data  () for item of tag gain."},
        MessageCase{"OutOfRangeNegative", [] { return TreeItemDataOutOfRange(-1, QStringLiteral("eqtype")); },
                    "Illegal value -1 on item of tag eqtype"},
        MessageCase{"ChildArraySize",
                    [] {
                        // The arguments are the rejected size, the parent tag, the child tag and
                        // the allowed minimum and maximum.
                        return IllegalChildArraySizeError(9, QStringLiteral("device"), QStringLiteral("output"), 1, 8);
                    },
                    "Size 9 forbidden device > output, allowed range is 1..8"},
        MessageCase{"ChildNotFound", [] { return ChildNotFoundError(QStringLiteral("device"), QStringLiteral("eq")); },
                    "ChildNotFoundError: device has not enough children named eq"},
        MessageCase{"FailedChildCreation",
                    [] {
                        return FailedChildCreationError(QStringLiteral("device"), QStringLiteral("eq"),
                                                        QStringLiteral("no rule"));
                    },
                    "FailedChildCreationError: device could not create eq: no rule"},
        MessageCase{"AddressError",
                    [] { return TreeItemAddressError(QStringLiteral("/a[x]"), QStringLiteral("bad index")); },
                    "Address \"/a[x]\" invalid: bad index"},
        MessageCase{"SaveFailed", [] { return PresetSaveFailed(QStringLiteral("p.xml")); },
                    "Failed to save preset \"p.xml\"."},
        MessageCase{"DescriptionError",
                    [] { return PresetDescriptionError(QStringLiteral("xmlreader"), QStringLiteral("bad root")); },
                    "PresetDescriptionError in xmlreader: bad root"},
        MessageCase{"IllegalDeviceName", [] { return IllegalDeviceName(QStringLiteral("a\"b")); },
                    "Illegal device name \"a\"b\"."},
        MessageCase{"ExtensionReplaceFailed", [] { return ExtensionReplaceFailed(QStringLiteral("size mismatch")); },
                    "Failed to replace extension: size mismatch."},
        MessageCase{"ConfigFileNotFound", [] { return ConfigFileNotFoundError(QStringLiteral("model_config.json")); },
                    "ConfigurationError: Couldn't parse \"model_config.json\": Failed to open config file"},
        MessageCase{"ConfigurationErrorKeepsPlaceholders",
                    [] { return ConfigurationError(QStringLiteral("a%1b"), QStringLiteral("r%2")); },
                    "ConfigurationError: Couldn't parse \"a%1b\": r%2"},
        MessageCase{"PlaceholderInArgumentNotReplacedTwice",
                    [] { return ChildNotFoundError(QStringLiteral("%2"), QStringLiteral("x")); },
                    "ChildNotFoundError: %2 has not enough children named x"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Exception, KeepsNonAsciiAsUtf8)
{
    // The degree sign takes two bytes in UTF-8, C2 B0, so a conversion to Latin-1 would fail the
    // byte comparison.
    const QString text = QStringLiteral("Temperatur 85 \u00b0C");
    Exception e(text);
    EXPECT_EQ(QByteArray(e.what()), text.toUtf8());
    EXPECT_EQ(e.message(), text);
}

TEST(Exception, CloneAndRaiseYieldPlainBaseWithSameMessage)
{
    IllegalDeviceName original(QStringLiteral("b\u00e4d"));
    // clone() hands over a new object, which the unique_ptr deletes.
    std::unique_ptr<Exception> clone(original.clone());
    // typeid on the dereferenced pointer gives the dynamic type, so this shows that the clone is
    // no longer an IllegalDeviceName.
    EXPECT_EQ(typeid(*clone), typeid(Exception));
    EXPECT_STREQ(clone->what(), original.what());

    try {
        original.raise();
        FAIL() << "raise() returned";
    } catch (const IllegalDeviceName &) {
        FAIL() << "raise() kept the subclass";
    } catch (const Exception &e) {
        EXPECT_STREQ(e.what(), original.what());
    }
}

TEST(Exception, CrossesFutureAsBaseClass)
{
    const QString name = QStringLiteral("\u00c4mp \u00b0 1");
    // The name is captured by value because the lambda runs on another thread. QtConcurrent keeps
    // the exception there through its clone.
    QFuture<void> future = QtConcurrent::run([name] { throw IllegalDeviceName(name); });
    bool caughtSubclass = false;
    QByteArray message;
    try {
        // The stored exception is thrown again here, in the waiting thread, as a plain Exception.
        future.waitForFinished();
    } catch (const IllegalDeviceName &) {
        caughtSubclass = true;
    } catch (const Exception &e) {
        // The bytes are copied because the exception object ends with the handler.
        message = e.what();
    }
    EXPECT_FALSE(caughtSubclass);
    // If nothing had been thrown, message would still be empty and this comparison would fail.
    EXPECT_EQ(message, IllegalDeviceName(name).message().toUtf8());
}

} // namespace
