// Whole-file reads and file stamps: the bytes read are the file's, whatever its size; what is not
// a readable regular file says so without content; a stamp is the size and millisecond time that
// QFileInfo gives, and changes when the file does.
#include "FileStamp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeWhole(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray patternedBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

} // namespace

TEST(ReadWholeFile, GivesEveryByteOfRegularFilesOfAnySizeWithTheirStamp)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Sizes around the boundaries a reader's buffers or pages could cut at.
    for (int size : { 0, 1, 4095, 4096, 4097, 16383, 16384, 16385, 300001 }) {
        SCOPED_TRACE(size);
        const QString path = folder.filePath(QStringLiteral("file-%1.xml").arg(size));
        const QByteArray content = patternedBytes(size);
        ASSERT_NO_FATAL_FAILURE(writeWhole(path, content));
        QByteArray read("left over");
        FileStamp stamp;
        ASSERT_EQ(readWholeFile(path, &read, &stamp), WholeFileRead::Read);
        EXPECT_EQ(read.size(), content.size());
        EXPECT_TRUE(read == content);
        const QFileInfo info(path);
        EXPECT_EQ(stamp.size, info.size());
        EXPECT_EQ(stamp.modifiedMs, info.lastModified().toMSecsSinceEpoch());
        EXPECT_TRUE(stamp == FileStamp::of(path));
    }
}

TEST(ReadWholeFile, TellsMissingFilesFromWhatIsNoRegularFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("plain.xml"));
    ASSERT_NO_FATAL_FAILURE(writeWhole(file, "<objects/>"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.xml")));
    const struct
    {
        const char* what;
        QString path;
        WholeFileRead expected;
    } cases[] = {
        { "no file", folder.filePath(QStringLiteral("missing.xml")), WholeFileRead::Missing },
        { "no folder on the way", folder.filePath(QStringLiteral("missing/inner.xml")), WholeFileRead::Missing },
        { "a file where a folder should be", file + QStringLiteral("/inner.xml"), WholeFileRead::Missing },
        { "no path", QString(), WholeFileRead::Missing },
        { "a folder", folder.filePath(QStringLiteral("folder.xml")), WholeFileRead::NotRegular },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray read("left over");
        FileStamp stamp;
        EXPECT_EQ(readWholeFile(c.path, &read, &stamp), c.expected);
        EXPECT_TRUE(read.isEmpty());
        EXPECT_FALSE(stamp.isValid());
        EXPECT_FALSE(FileStamp::of(c.path).isValid());
    }
}

TEST(FileStamp, ChangesWithTheSizeOrTheTimeAndHoldsWhileNeitherChanges)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("event.xml"));
    ASSERT_NO_FATAL_FAILURE(writeWhole(path, "<objects>one</objects>"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    const FileStamp first = FileStamp::of(path);
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first.modifiedMs, 1700000000123);
    EXPECT_TRUE(FileStamp::of(path) == first);

    // The same size written at the same millisecond reads as the same file.
    ASSERT_NO_FATAL_FAILURE(writeWhole(path, "<objects>two</objects>"));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    EXPECT_TRUE(FileStamp::of(path) == first);
    // Another time, or another size at the same time, is another file.
    ASSERT_TRUE(file.setFileTime(time.addMSecs(1), QFileDevice::FileModificationTime));
    EXPECT_TRUE(FileStamp::of(path) != first);
    ASSERT_NO_FATAL_FAILURE(writeWhole(path, "<objects>three</objects>"));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    EXPECT_TRUE(FileStamp::of(path) != first);
}
