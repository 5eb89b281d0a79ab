#include "discovery/ScanTexts.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Larkspan;

TEST(ScanTexts, IdentifyTextIsSevenBitTrimmedAndCut)
{
    struct TCase {
        QByteArray data;
        QString text;
    };
    const TCase cases[] = {
        {"", ""},
        {" \r\n\t\x01 ", ""},
        {"  SSH-2.0-OpenSSH\r\n", "SSH-2.0-OpenSSH"},
        {"a\xff\x80z", "a??z"},
        {"in\x01side\x7f", "in\x01side\x7f"},
        {QByteArray(256, 'y'), QString(256, u'y')},
        {QByteArray(257, 'y'), QString(256, u'y') + "...(cutoff)"},
        {"\n\n" + QByteArray(300, 'q') + "\n", QString(256, u'q') + "...(cutoff)"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(IdentifyText(c.data), c.text) << c.data.toStdString();
    }
}

TEST(ScanTexts, ProgressHasTwoDecimalsWithTheLocaleSeparator)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ProgressText(0), QStringLiteral("0.00%"));
    EXPECT_EQ(ProgressText(100.0 / 3), QStringLiteral("33.33%"));
    EXPECT_EQ(ProgressText(100), QStringLiteral("100.00%"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ProgressText(12.5), QStringLiteral("12,50%"));
    QLocale::setDefault(saved);
}
