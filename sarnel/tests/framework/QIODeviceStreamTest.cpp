#include "QIODeviceStream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(QIODeviceStreamTest, WritesMovesAndReportsEngineResults)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bank.bank"));
    ASSERT_TRUE(writeFile(path, "an older and longer bank"));
    QIODeviceStream stream(path);
    ASSERT_EQ(stream.open(), 0);
    EXPECT_EQ(stream.write("HEADER..", 8), 0);
    EXPECT_EQ(stream.write("body", 4), 0);
    int64_t position = -1;
    EXPECT_EQ(stream.tell(&position), 0);
    EXPECT_EQ(position, 12);

    const struct
    {
        int64_t offset;
        int origin;
        int result;
        int64_t position;
    } moves[] = {
        { 6, 0, 0, 6 },
        { 2, 1, 0, 8 },
        { 99, 2, 0, 12 },
        { 0, 3, 31, 12 },
        { -1, 0, 14, 12 },
        { 6, 0, 0, 6 },
    };
    for (const auto& move : moves) {
        EXPECT_EQ(stream.seek(move.offset, move.origin), move.result) << move.origin;
        ASSERT_EQ(stream.tell(&position), 0);
        EXPECT_EQ(position, move.position) << move.origin;
    }
    EXPECT_EQ(stream.write("!!", 2), 0);
    EXPECT_EQ(stream.write(nullptr, 3), 13);
    stream.seek(0, 2);
    EXPECT_EQ(contents(path), QByteArray("an older and longer bank")) << "the target changes on commit only";
    EXPECT_EQ(stream.commit(), 0);
    // The older content is gone.
    EXPECT_EQ(contents(path), QByteArray("HEADER!!body"));
}

TEST(QIODeviceStreamTest, AStreamDroppedWithoutCommitLeavesTheEarlierFileAndNoTemporaryFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bank.bank"));
    ASSERT_TRUE(writeFile(path, "the last good bank"));
    {
        QIODeviceStream stream(path);
        ASSERT_EQ(stream.open(), 0);
        EXPECT_EQ(stream.write("half a ban", 10), 0);
    }
    EXPECT_EQ(contents(path), QByteArray("the last good bank"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { QStringLiteral("bank.bank") });
}

TEST(QIODeviceStreamTest, AFileThatCannotBeCreatedIsNotWritten)
{
    QTemporaryDir folder;
    QIODeviceStream stream(folder.filePath(QStringLiteral("missing/folder/bank.bank")));
    EXPECT_EQ(stream.open(), 13);
    EXPECT_EQ(stream.write("data", 4), 13);
    EXPECT_EQ(stream.commit(), 13);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("missing/folder/bank.bank"))));
}
