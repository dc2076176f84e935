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

#include <cstdio>

#include <unistd.h>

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

// A file put in the place of another, of the same size and at the same millisecond (as a checkout
// or a save through a renamed copy does within one tick of the clock), is another file.
TEST(FileStamp, AFileInThePlaceOfAnotherOfTheSameSizeAndTimeIsAnotherFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("event.xml"));
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    const auto writeAt = [&time](const QString& where, const QByteArray& content) {
        writeWhole(where, content);
        QFile file(where);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    const struct
    {
        const char* how;
        bool renamed;
    } ways[] = { { "removed and written again", false }, { "a copy renamed over it", true } };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_NO_FATAL_FAILURE(writeAt(path, "<objects>one</objects>"));
        // The old file stays alive under another name, so that its inode is not the one given next.
        const QString keeper = folder.filePath(QStringLiteral("keeper.xml"));
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(keeper).constData()), 0);
        const FileStamp before = FileStamp::of(path);
        ASSERT_TRUE(before.isValid());
        if (way.renamed) {
            const QString copy = folder.filePath(QStringLiteral("event.xml.new"));
            ASSERT_NO_FATAL_FAILURE(writeAt(copy, "<objects>two</objects>"));
            ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
        } else {
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_NO_FATAL_FAILURE(writeAt(path, "<objects>two</objects>"));
        }
        const FileStamp after = FileStamp::of(path);
        EXPECT_EQ(after.size, before.size);
        EXPECT_EQ(after.modifiedMs, before.modifiedMs);
        EXPECT_TRUE(after != before);
        ASSERT_TRUE(QFile::remove(keeper));
        ASSERT_TRUE(QFile::remove(path));
    }
}

// A file changed moments before it is read may be written again in place within the same tick of
// the clock at the same size: a later look compares its content, and tells the two apart, for a
// stamp taken by a whole read and by a stamp alone.
TEST(FileStamp, AFileReadMomentsAfterItsChangeIsComparedByItsContentLater)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("event.xml"));
    const struct
    {
        const char* how;
        bool wholeRead;
    } takes[] = { { "a whole read", true }, { "a stamp for a later look", false } };
    for (const auto& take : takes) {
        SCOPED_TRACE(take.how);
        ASSERT_NO_FATAL_FAILURE(writeWhole(path, "<objects>one</objects>"));
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), Qt::UTC);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
        }
        FileStamp stamp;
        if (take.wholeRead) {
            QByteArray content;
            ASSERT_EQ(readWholeFile(path, &content, &stamp), WholeFileRead::Read);
        } else {
            stamp = FileStamp::ofForLaterLook(path);
        }
        ASSERT_TRUE(stamp.isValid());
        EXPECT_TRUE(stamp.stillDescribes(path)) << "nothing changed";
        // The same size, in the same inode, at the same millisecond: only the content differs.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write("<objects>two</objects>"), qint64(22));
        file.flush();
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
        ASSERT_TRUE(FileStamp::of(path) == stamp) << "the stamp alone cannot tell";
        EXPECT_FALSE(stamp.stillDescribes(path));
        EXPECT_FALSE(FileStamp().stillDescribes(path));
    }
}
