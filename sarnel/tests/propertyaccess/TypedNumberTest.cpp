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
