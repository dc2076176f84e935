// A text of an event in a bank that the runtime writer refuses (1,024 bytes or more): the build refuses it and
// the validation fails on it, both naming the event's file and showing the text by its start, so that a name
// of megabytes gives lines of a bounded length.
#include "ExampleCommandLineTest.h"
#include "TreeCycleEdits.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace tree_cycles;

namespace {

class LongTextCommandLineTest : public ExampleCommandLineTest
{
};

int longestLine(const QString& text)
{
    int longest = 0;
    for (const QStringRef& line : text.splitRef(QLatin1Char('\n')))
        longest = std::max(longest, line.size());
    return longest;
}

} // namespace

TEST_F(LongTextCommandLineTest, AnEventTextTheBuildRefusesFailsValidationNamingItsFile)
{
    const struct
    {
        const char* what;
        int length;
        // Where the text goes: the event's name (so its path), or a user property's value.
        const char* replaced;
        const char* with;
    } cases[] = {
        { "a name of 1,100 characters", 1100, "<value>Beep</value>", "<value>%1</value>" },
        { "a name of 50 MB", 50 * 1024 * 1024, "<value>Beep</value>", "<value>%1</value>" },
        // 1,024 bytes of a name just under: the path's "event:/SFX/" takes it over.
        { "a name that makes the path 1,024 bytes", 1024 - 11, "<value>Beep</value>", "<value>%1</value>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        const QString file = namedObjectFile(folder.path(), QStringLiteral("Event"), QStringLiteral("Beep"));
        ASSERT_FALSE(file.isEmpty());
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray text = in.readAll();
        in.close();
        ASSERT_TRUE(text.contains(c.replaced));
        const QByteArray name(c.length, 'B');
        text.replace(c.replaced, QByteArray(c.with).replace("%1", name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(text), text.size());
        out.close();

        const QString reason = QStringLiteral("the file %1: \"event:/SFX/%2\u2026\" (%3 bytes) is 1,024 bytes or longer")
                                   .arg(file, QString(89, QLatin1Char('B')))
                                   .arg(c.length + 11);
        const CommandLineResult validated = runCli({ QStringLiteral("-diagnostic"), project });
        EXPECT_EQ(validated.exitCode, 1) << validated.said().left(4000).toStdString();
        EXPECT_TRUE(validated.said().contains(QStringLiteral(
            "These texts of events in banks are 1,024 bytes or longer, which no build takes:\n") + reason + QLatin1Char('\n')))
            << validated.said().left(4000).toStdString();
        EXPECT_LT(longestLine(validated.said()), 1000);

        const CommandLineResult built = runCli({ QStringLiteral("-build"), project });
        EXPECT_EQ(built.exitCode, 1) << built.said().left(4000).toStdString();
        EXPECT_TRUE(built.said().contains(QStringLiteral("Build Error: Cannot build bank \"SFX\": ") + reason + QStringLiteral(".\n")))
            << built.said().left(4000).toStdString();
        EXPECT_LT(longestLine(built.said()), 1000);
    }
}
