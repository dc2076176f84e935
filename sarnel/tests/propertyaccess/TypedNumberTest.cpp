// Numbers in a designer's notation: what the locale's own formatting writes, and the full-width
// forms of an input method, read back as the number; what names no finite number refused.
#include "TypedNumber.h"
#include "typed_notation.h"

#include <QLocale>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using typed_notation::LocaleScope;
using typed_notation::fullWidth;

} // namespace

TEST(TypedNumber, WhatEachLocaleWritesAndItsFullWidthFormReadBackAsTheNumber)
{
    QRandomGenerator random(20270101);
    for (const char* name : { "C", "de_DE.UTF-8", "ja_JP.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8" }) {
        SCOPED_TRACE(name);
        const LocaleScope scope(name);
        QLocale notation = QLocale(QString::fromLatin1(name));
        notation.setNumberOptions(QLocale::OmitGroupSeparator);
        for (int i = 0; i < 500; ++i) {
            const double x = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-3, 7));
            const QString written = notation.toString(x, 'g', 17);
            SCOPED_TRACE(written.toStdString());
            ASSERT_EQ(readTypedNumber(written), x);
            ASSERT_EQ(readTypedNumber(fullWidth(written)), x);
            // The tool's own notation is read in every locale.
            ASSERT_EQ(readTypedNumber(QString::number(x, 'g', 17)), x);
        }
    }
}

TEST(TypedNumber, WhatNamesNoFiniteNumberOrAnotherLocalesIsRefused)
{
    const struct
    {
        const char* locale;
        const char* text;
    } refused[] = {
        { "C", "nan" }, { "C", "NaN" }, { "C", "inf" }, { "C", "-inf" }, { "C", "1e999" }, { "C", "" }, { "C", "-" },
        { "C", "2,5" }, { "C", "1,000.5" }, { "ja_JP.UTF-8", "2,5" }, { "de_DE.UTF-8", "1.000,5" },
        { "de_DE.UTF-8", "nan" }, { "de_DE.UTF-8", "2,5,1" }, { "de_DE.UTF-8", "abc" },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        const LocaleScope scope(c.locale);
        EXPECT_FALSE(readTypedNumber(QString::fromUtf8(c.text)).has_value());
        EXPECT_FALSE(readTypedNumber(fullWidth(QString::fromUtf8(c.text))).has_value());
    }
}

// In every notation the toolkit knows, a number is read as itself or refused, never as another: a point
// before three digits groups thousands where the point is the group separator, and marks decimals in
// the tool's own texts, so there it is refused with both readings named; the tool's texts put in the
// user's notation read back as the numbers they show.
TEST(TypedNumber, NoNotationReadsANumberAsAnotherAndTheToolsTextsReadBackInEach)
{
    QRandomGenerator random(20270102);
    const QList<QLocale> all = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
    int groupingByPoint = 0;
    for (const QLocale& notation : all) {
        const QByteArray name = notation.name().toLatin1();
        SCOPED_TRACE(name.constData());
        const LocaleScope scope(name.constData());
        ASSERT_EQ(userNotationLocale().name(), notation.name());
        const bool pointGroups = notation.groupSeparator() == QLatin1Char('.');
        groupingByPoint += pointGroups ? 1 : 0;
        for (int i = 0; i < 40; ++i) {
            // Whole numbers as the locale writes them, grouped, and the tool's texts with three decimals.
            const int whole = random.bounded(1000, 1000000) * (random.bounded(2) ? 1 : -1);
            const QString grouped = notation.toString(whole);
            SCOPED_TRACE(grouped.toStdString());
            const std::optional<double> readGrouped = readTypedNumber(grouped);
            EXPECT_TRUE(!readGrouped || *readGrouped == whole) << *readGrouped;
            const double fraction = whole / 1000.0;
            const QString tools = QString::number(fraction, 'f', 3);
            SCOPED_TRACE(tools.toStdString());
            const std::optional<double> readTools = readTypedNumber(tools);
            EXPECT_TRUE(!readTools || *readTools == fraction) << *readTools;
            EXPECT_EQ(readTypedNumber(fullWidth(tools)), readTools);
            EXPECT_EQ(readTypedNumber(userNotationOfToolText(tools)), fraction);
        }
        const struct
        {
            const char* text;
            double value;
            bool ambiguous; // where the point groups thousands
        } cases[] = {
            { "1.000", 1.0, true }, { "-12.500", -12.5, true }, { "999.999", 999.999, true }, { "0.500", 0.5, false },
            { "1.0000", 1.0, false }, { "1.00", 1.0, false }, { "1000.000", 1000.0, false }, { "+1.250", 1.25, true },
        };
        for (const auto& c : cases) {
            const QString text = QString::fromLatin1(c.text);
            SCOPED_TRACE(c.text);
            const bool refused = pointGroups && c.ambiguous;
            EXPECT_EQ(readTypedNumber(text), refused ? std::nullopt : std::optional<double>(c.value));
            EXPECT_EQ(readTypedNumber(fullWidth(text)), readTypedNumber(text));
            const QString reason = typedNumberAmbiguity(text + QStringLiteral(" ms"));
            EXPECT_EQ(reason.isEmpty(), !refused) << reason.toStdString();
            if (refused) {
                // Both readings named: the number as typed and as a whole number.
                QString digits = text;
                digits.remove(QLatin1Char('+')).remove(QLatin1Char('-'));
                EXPECT_TRUE(reason.contains(digits)) << reason.toStdString();
                EXPECT_TRUE(reason.contains(digits.remove(QLatin1Char('.')))) << reason.toStdString();
            }
        }
    }
    // The families above met both kinds of notation.
    EXPECT_GT(groupingByPoint, 10);
    EXPECT_GT(all.size() - groupingByPoint, 10);
}
