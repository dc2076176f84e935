/*
 * Drives a file stream through open, write, seek, tell and commit, and checks the bytes that end
 * up on disk. Written bytes reach the target path only at commit; a stream destroyed before that
 * leaves the earlier file as it was. Two helpers build the starting file and read the result back,
 * and the work is done in temporary folders. Where the end of the stream matters it lives in an
 * inner block, so the folder is inspected after its destructor has run. The calls answer with an
 * int, 0 for success.
 */
#include "QIODeviceStream.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A short write counts as failure too. The QFile closes on return, so the bytes are on disk before
// a stream opens the same path.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing file and an empty one both come back as an empty array, so a test that must tell them
// apart also looks at the folder listing.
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
    // The 24 bytes here outnumber the 12 written later, so any tail of the old file left behind
    // would show in the last comparison.
    ASSERT_TRUE(writeFile(path, "an older and longer bank"));
    QIODeviceStream stream(path);
    ASSERT_EQ(stream.open(), 0);
    EXPECT_EQ(stream.write("HEADER..", 8), 0);
    EXPECT_EQ(stream.write("body", 4), 0);
    int64_t position = -1;
    EXPECT_EQ(stream.tell(&position), 0);
    EXPECT_EQ(position, 12);

    // Each row starts from the position the row before it left. Origin 0 counts from the start, 1
    // from the current position (6 + 2 = 8), and 2 goes to the end whatever the offset, so 99
    // still gives 12. An unknown origin or a negative target returns an error and must leave the
    // position where it was.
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
    // The last move left the position at 6, so these two bytes replace the ".." of the header and
    // the body after them stays.
    EXPECT_EQ(stream.write("!!", 2), 0);
    // A null buffer with a non-zero size is refused, and the final content shows that it added
    // nothing.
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
    // The whole listing is compared, so a leftover working file under any name fails the test.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { QStringLiteral("bank.bank") });
}

TEST(QIODeviceStreamTest, AFileThatCannotBeCreatedIsNotWritten)
{
    QTemporaryDir folder;
    // Neither parent folder exists, so open fails; the calls after it must go on reporting the
    // failure rather than create the path.
    QIODeviceStream stream(folder.filePath(QStringLiteral("missing/folder/bank.bank")));
    EXPECT_EQ(stream.open(), 13);
    EXPECT_EQ(stream.write("data", 4), 13);
    EXPECT_EQ(stream.commit(), 13);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("missing/folder/bank.bank"))));
}

TEST(QIODeviceStreamTest, ACommitKeepsATargetThatAlreadyHoldsTheWrittenBytesAndReplacesAnyOther)
{
    // Three days back keeps the planted time far from the time of a rewrite, so the two cannot be
    // confused below.
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addDays(-3);
    // Two blocks and one letter make 140001 bytes, with the only difference placed at the very
    // end.
    const QByteArray block(70000, 'x');
    const struct
    {
        // `kept` is the expected answer of keptUnchangedTarget(); `existing` is ignored when
        // `hasTarget` is false.
        const char* name;
        bool hasTarget;
        QByteArray existing;
        QByteArray written;
        bool kept;
    } cases[] = {
        { "same bytes", true, "RIFF bank body", "RIFF bank body", true },
        { "one byte differs", true, "RIFF bank body", "RIFF bank bodY", false },
        { "longer", true, "RIFF bank", "RIFF bank body", false },
        { "shorter", true, "RIFF bank body", "RIFF bank", false },
        { "no target", false, {}, "RIFF bank body", false },
        // Larger than one compared block: equal, and differing only in the last byte.
        { "large, same bytes", true, block + block + 'a', block + block + 'a', true },
        { "large, last byte differs", true, block + block + 'b', block + block + 'a', false },
        { "empty over empty", true, "", "", true },
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bank.bank"));
        if (c.hasTarget) {
            ASSERT_TRUE(writeFile(path, c.existing)) << c.name;
            QFile file(path);
            // setFileTime works on an open file only. The handle closes at the end of this block,
            // before the stream takes over the path.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(earlier, QFileDevice::FileModificationTime))
                << c.name;
        }
        {
            QIODeviceStream stream(path);
            ASSERT_EQ(stream.open(), 0) << c.name;
            // Written in two pieces with a move back, as the bank writer patches sizes.
            const int half = c.written.size() / 2;
            // The full content goes in first, then its second half is written again over itself.
            // For "RIFF bank body", 14 bytes, that is a move to 7 and 7 more bytes. The empty case
            // makes two writes of size 0, which must succeed.
            ASSERT_EQ(stream.write(c.written.constData(), c.written.size()), 0) << c.name;
            ASSERT_EQ(stream.seek(half, 0), 0) << c.name;
            ASSERT_EQ(stream.write(c.written.constData() + half, c.written.size() - half), 0) << c.name;
            ASSERT_EQ(stream.commit(), 0) << c.name;
            EXPECT_EQ(stream.keptUnchangedTarget(), c.kept) << c.name;
        }
        EXPECT_EQ(contents(path), c.written) << c.name;
        // Two seconds of slack allow for file systems that round their times. With no earlier
        // target the new file carries the present time, so it counts as touched.
        const bool untouched = qAbs(QFileInfo(path).lastModified().secsTo(earlier)) < 2;
        EXPECT_EQ(untouched, c.kept) << c.name << ": a kept target keeps its time, a rewritten one gets a new time";
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { QStringLiteral("bank.bank") }) << c.name;
    }
}

// The stream against a plain byte array doing the same writes and moves: what the target holds
// after the commit, and each position on the way, must be the same, whether a move lands in
// bytes still collected, in bytes already written out, or past the end.
TEST(QIODeviceStreamTest, WritesAndMovesBackEndInTheSameBytesAsAPlainFileWould)
{
    // One call on the stream. Origin defaults to 0, so a Seek given with a single number is an
    // absolute position.
    struct Step
    {
        enum Kind { Write, Seek } kind;
        int64_t value; // bytes to write (a pattern), or the position to move to
        int origin = 0;
    };
    // The sizes are chosen around this value of 1048576 bytes. In the 1 KB case the writes add up
    // to 1051548, the patch covers 1049576 to 1049775, and one more byte at the end makes 1051549.
    const int64_t mb = 1 << 20;
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        { "a size patched within collected bytes", { { Step::Write, 16 }, { Step::Write, 500 }, { Step::Seek, 4 },
                                                       { Step::Write, 4 }, { Step::Seek, 0, 2 }, { Step::Write, 30 } } },
        { "a patch into bytes already written out", { { Step::Write, 8 }, { Step::Write, 3 * mb + 17 }, { Step::Seek, 4 },
                                                        { Step::Write, 4 }, { Step::Seek, 0, 2 }, { Step::Write, 9 } } },
        { "writes in 1 KB blocks across the limit, then a patch near the end",
            { { Step::Write, 1024 }, { Step::Write, 1024 }, { Step::Write, mb - 100 }, { Step::Write, 1024 },
                { Step::Seek, mb + 1000 }, { Step::Write, 200 }, { Step::Seek, 0, 2 }, { Step::Write, 1 } } },
        { "a move past the end leaves zeros", { { Step::Write, 10 }, { Step::Seek, 40 }, { Step::Write, 5 } } },
        { "a move back and forward by offsets", { { Step::Write, 100 }, { Step::Seek, -60, 1 }, { Step::Write, 20 },
                                                    { Step::Seek, 10, 1 }, { Step::Write, 50 } } },
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bank.bank"));
        // The expected file content, built by hand next to the stream; `position` is the expected
        // answer of tell().
        QByteArray model;
        int64_t position = 0;
        int pattern = 0;
        {
            QIODeviceStream stream(path);
            ASSERT_EQ(stream.open(), 0) << c.name;
            for (const Step& step : c.steps) {
                if (step.kind == Step::Write) {
                    QByteArray bytes(int(step.value), Qt::Uninitialized);
                    // The counter runs on through all steps of a case, so a patch carries other
                    // bytes than those it covers and a lost or misplaced patch shows up. The bytes
                    // begin 31, 62, 93 and repeat after 251.
                    for (char& b : bytes)
                        b = char(++pattern * 31 % 251);
                    ASSERT_EQ(stream.write(bytes.constData(), bytes.size()), 0) << c.name;
                    // The model grows at the write, not at the move. After 10 bytes and a move to
                    // 40, writing 5 appends 35 zeros and then replaces the last 5, which leaves
                    // zeros from 10 to 39.
                    if (position + bytes.size() > model.size())
                        model.append(QByteArray(int(position + bytes.size() - model.size()), '\0'));
                    model.replace(int(position), bytes.size(), bytes);
                    position += bytes.size();
                } else {
                    ASSERT_EQ(stream.seek(step.value, step.origin), 0) << c.name;
                    // Mirrors the origins of the stream: absolute, relative to the current
                    // position, or the end with the value ignored.
                    position = step.origin == 0 ? step.value : step.origin == 1 ? position + step.value : model.size();
                }
                int64_t told = -1;
                ASSERT_EQ(stream.tell(&told), 0);
                EXPECT_EQ(told, position) << c.name;
            }
            ASSERT_EQ(stream.commit(), 0) << c.name;
        }
        const QByteArray written = contents(path);
        EXPECT_EQ(written.size(), model.size()) << c.name;
        // Compared as a bool, so a mismatch in a file of several megabytes does not print its
        // contents.
        EXPECT_TRUE(written == model) << c.name;
    }
}
