#include "tebik/preset/tree/skipxmlelement.h"

#include "testutil.h"

#include <QXmlStreamReader>

using Tebik::skipXmlElement;

TEST(PresetXmlSkip, SkipsNestedContentAndGoesOnAfterTheEndTag)
{
    for (const char *text : {"<r><a x='1'><a><b>t</b></a><c/>text</a><next>v</next></r>",
                             "<r>\n  <a>\n    <a/>\n  </a>\n  <next>v</next>\n</r>"}) {
        QXmlStreamReader xml{QByteArray(text)};
        ASSERT_TRUE(xml.readNextStartElement());
        ASSERT_TRUE(xml.readNextStartElement());
        ASSERT_EQ(xml.name().toString(), QStringLiteral("a"));
        skipXmlElement(xml);
        EXPECT_TRUE(xml.isEndElement());
        EXPECT_EQ(xml.name().toString(), QStringLiteral("a"));
        ASSERT_TRUE(xml.readNextStartElement()) << text;
        EXPECT_EQ(xml.name().toString(), QStringLiteral("next"));
        EXPECT_EQ(xml.readElementText(), QStringLiteral("v"));
        EXPECT_FALSE(xml.hasError());
    }
}

TEST(PresetXmlSkip, StopsAtTheEndOfTruncatedInput)
{
    QXmlStreamReader xml{QByteArray("<r><a><b><c>")};
    ASSERT_TRUE(xml.readNextStartElement());
    ASSERT_TRUE(xml.readNextStartElement());
    skipXmlElement(xml);
    EXPECT_TRUE(xml.atEnd());
    EXPECT_TRUE(xml.hasError());
}

TEST(PresetXmlSkip, DoesNothingOutsideAStartElement)
{
    QXmlStreamReader xml{QByteArray("<r>text<a/></r>")};
    ASSERT_TRUE(xml.readNextStartElement());
    xml.readNext();
    ASSERT_TRUE(xml.isCharacters());
    skipXmlElement(xml);
    EXPECT_TRUE(xml.isCharacters());
}
