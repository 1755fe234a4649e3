#pragma once
// What the tables of made-to-fail cases of the judge's rules share: a
// case's name and the one problem a case expects, or none.
#include <QStringList>

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace ScreenTest {

//! A case's description as a test name: letters and digits, the rest underscores.
inline std::string caseName(std::string what)
{
    for (char &ch : what)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return what;
}

//! No problem in \a lines where \a start is empty; else one, starting with \a start and saying \a says.
inline void expectTheProblem(const QStringList &lines, const char *start, const char *says, const char *what)
{
    if (*start == 0) {
        EXPECT_TRUE(lines.isEmpty()) << what << ":\n" << lines.join('\n').toStdString();
        return;
    }
    ASSERT_EQ(lines.size(), 1) << what << ":\n" << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.first().startsWith(QString::fromUtf8(start))) << what << ": " << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains(QString::fromUtf8(says))) << what << ": " << lines.first().toStdString();
}

} // namespace ScreenTest
