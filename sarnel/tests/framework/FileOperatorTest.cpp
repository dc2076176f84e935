#include "FileOperator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FileOperatorTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return mDir.path() + QLatin1Char('/') + QLatin1String(name); }

    void write(const char* name, const QByteArray& content, bool readOnly = false)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        if (readOnly) {
            ASSERT_TRUE(QFile::setPermissions(path(name), QFileDevice::ReadOwner | QFileDevice::ReadUser));
        }
    }

    QByteArray read(const char* name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    bool writable(const char* name) const
    {
        return QFileInfo(path(name)).permission(QFileDevice::WriteOwner);
    }

    QTemporaryDir mDir;
};

} // namespace

TEST_F(FileOperatorTest, CopyReplacingHonoursReadOnlyTargets)
{
    write("source", "new", true);
    write("target", "old", true);

    EXPECT_FALSE(copyFileReplacing(path("source"), path("target"), false));
    EXPECT_EQ(read("target"), QByteArray("old"));

    EXPECT_TRUE(copyFileReplacing(path("source"), path("target"), true));
    EXPECT_EQ(read("target"), QByteArray("new"));
    EXPECT_TRUE(writable("target")) << "a copy is never read-only";

    EXPECT_TRUE(copyFileReplacing(path("source"), path("fresh"), false));
    EXPECT_TRUE(writable("fresh"));

    EXPECT_TRUE(copyFileReplacing(path("source"), path("source"), false)) << "onto itself";
    EXPECT_EQ(read("source"), QByteArray("new"));
    EXPECT_FALSE(copyFileReplacing(path("missing"), path("other"), true));
    EXPECT_FALSE(QFileInfo::exists(path("other")));
}

TEST_F(FileOperatorTest, CopyContentFileErrorTexts)
{
    write("source", "data");
    write("locked", "old", true);
    QString error;

    EXPECT_FALSE(copyContentFile(path("source"), path("locked"), error));
    EXPECT_EQ(error,
        QStringLiteral("Error writing to %1. Make sure you have write permission to the file.")
            .arg(path("locked")));

    error.clear();
    EXPECT_FALSE(copyContentFile(path("missing"), path("x"), error));
    EXPECT_EQ(error, QStringLiteral("Error locating content file %1.").arg(path("missing")));

    error.clear();
    EXPECT_TRUE(copyContentFile(path("source"), path("copy"), error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(read("copy"), QByteArray("data"));
}

TEST_F(FileOperatorTest, MoveContentFile)
{
    write("a", "A");
    write("b", "B");
    QString error;
    EXPECT_TRUE(moveContentFile(path("a"), path("b"), error));
    EXPECT_EQ(read("b"), QByteArray("A"));
    EXPECT_FALSE(QFileInfo::exists(path("a")));

    // A read-only source is not moved, though the target in its way is gone already.
    write("locked", "L", true);
    write("target", "T");
    EXPECT_FALSE(moveContentFile(path("locked"), path("target"), error));
    EXPECT_EQ(error,
        QStringLiteral("Error moving %1. Make sure you have write permission to the file.")
            .arg(path("locked")));
    EXPECT_FALSE(QFileInfo::exists(path("target")));
    EXPECT_EQ(read("locked"), QByteArray("L"));

    // A read-only target is not replaced.
    error.clear();
    write("source", "S");
    write("guarded", "G", true);
    EXPECT_FALSE(moveContentFile(path("source"), path("guarded"), error));
    EXPECT_EQ(error,
        QStringLiteral("Error writing to %1. Make sure you have write permission to the file.")
            .arg(path("guarded")));
    EXPECT_EQ(read("guarded"), QByteArray("G"));
}

TEST_F(FileOperatorTest, FolderMoves)
{
    QDir root(mDir.path());
    root.mkpath(QStringLiteral("from"));
    root.mkpath(QStringLiteral("to"));
    QString error;

    EXPECT_FALSE(moveContentFile(path("from"), path("nowhere") + QLatin1Char('/'), error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(moveContentFile(path("to"), path("to") + QLatin1Char('/'), error)) << "same folder";
    EXPECT_TRUE(moveContentFile(path("from"), path("to") + QLatin1Char('/'), error));
    EXPECT_FALSE(QFileInfo::exists(path("from")));
    EXPECT_TRUE(moveContentFile(path("gone"), path("to") + QLatin1Char('/'), error));

    root.mkpath(QStringLiteral("full"));
    write("full/file", "x");
    EXPECT_FALSE(moveContentFile(path("full"), path("to") + QLatin1Char('/'), error));
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(FileOperatorTest, RemoveContentFile)
{
    QString error;
    EXPECT_TRUE(removeContentFile(path("missing"), error));
    EXPECT_TRUE(error.isEmpty());

    write("plain", "x");
    EXPECT_TRUE(removeContentFile(path("plain"), error));
    EXPECT_FALSE(QFileInfo::exists(path("plain")));

    write("locked", "x", true);
    EXPECT_FALSE(removeContentFile(path("locked"), error));
    EXPECT_EQ(error,
        QStringLiteral("Error removing %1. Make sure you have write permission to the file.")
            .arg(path("locked")));
    EXPECT_TRUE(QFileInfo::exists(path("locked")));

    QDir(mDir.path()).mkpath(QStringLiteral("folder"));
    write("folder/inner", "x");
    EXPECT_FALSE(removeContentFile(path("folder"), error));
    EXPECT_EQ(error,
        QStringLiteral(
            "Error removing %1. Make sure the folder is empty and you have write permission to the "
            "folder.")
            .arg(path("folder")));
    ASSERT_TRUE(QFile::remove(path("folder/inner")));
    EXPECT_TRUE(removeContentFile(path("folder"), error));
    EXPECT_FALSE(QFileInfo::exists(path("folder")));
}

TEST_F(FileOperatorTest, DefaultOperatorDoesPlainFileWork)
{
    FileOperator* op = defaultFileOperator();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op, defaultFileOperator());
    write("a", "A");
    QString error;
    EXPECT_TRUE(op->copyFile(path("a"), path("b"), error));
    EXPECT_TRUE(op->moveFile(path("b"), path("c"), error));
    EXPECT_TRUE(op->acceptFile(path("c"), error));
    EXPECT_TRUE(op->removeFile(path("c"), error));
    EXPECT_EQ(read("a"), QByteArray("A"));
    EXPECT_FALSE(QFileInfo::exists(path("b")));
    EXPECT_FALSE(QFileInfo::exists(path("c")));
    EXPECT_FALSE(op->copyFile(path("missing"), path("d"), error));
    EXPECT_FALSE(error.isEmpty());
}

// Whole writes: every byte reaches a file, whatever the size; a device that is full fails every size with
// the system's reason, and the file is closed either way.
TEST_F(FileOperatorTest, WholeWritesReachTheFileOrFailWithTheReason)
{
    for (const int size : { 0, 1, 4095, 16 * 1024 + 3, 3 * 1024 * 1024 }) {
        SCOPED_TRACE(size);
        QByteArray data(size, '\0');
        for (int i = 0; i < size; ++i)
            data[i] = char(i * 7 + size);
        QFile file(path("whole.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString reason;
        EXPECT_TRUE(writeAllAndClose(file, data, reason)) << reason.toStdString();
        EXPECT_FALSE(file.isOpen());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), data);
        file.close();

        if (size == 0 || !QFileInfo::exists(QStringLiteral("/dev/full")))
            continue;
        QFile full(QStringLiteral("/dev/full"));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        reason.clear();
        EXPECT_FALSE(writeAllAndClose(full, data, reason));
        EXPECT_EQ(reason, QStringLiteral("No space left on device"));
        EXPECT_FALSE(full.isOpen());
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        reason.clear();
        EXPECT_FALSE(writeAllBytes(full.handle(), data.constData(), data.size(), size / 2, reason));
        EXPECT_EQ(reason, QStringLiteral("No space left on device"));
    }
}
