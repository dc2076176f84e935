// Extracting, repacking and reconstructing built banks: the writer's file names and list files, the
// repacked banks' chunk layout, and the round trips through the sample data of banks built from a
// generated project.
#include "../model/ProjectModelTestSupport.h"
#include "../model/Runtime/RuntimeEventTestSupport.h"

#include "AudioFile.h"
#include "BankBuildWait.h"
#include "BankBuilder.h"
#include "BankRepacker.h"
#include "BankSoundInfo.h"
#include "BankWriteVQZAudio.h"
#include "ExampleRender.h"
#include "Model/Bank.h"
#include "Model/MasterBankFolder.h"
#include "Model/Platform.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "WavFixtures.h"

#include "vqzbank.h"
#include "zevo.h"
#include "zevo_codec_wav.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A file that is absent and one that is empty both give an empty array, so two absent files
// compare as equal. Tests that compare two files therefore check that one of them has content, or
// more than a header, unless another check covers it.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads four bytes in little-endian order; the caller makes sure that at + 3 lies inside the
// array. The quint8 casts keep a byte such as 0x88 from being sign-extended over the higher bytes.
// The 16-bit fields are read through this too and cut down with a quint16 cast, which needs two
// more bytes behind the field.
quint32 u32At(const QByteArray& bytes, int at)
{
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16
        | quint32(quint8(bytes[at + 3])) << 24;
}

// True only when the file opened and took every byte. Without the text flag, "\r\n" and "\n" reach
// the disk as given. The file closes on return, so the next reader sees the new content, and
// nothing of an earlier, longer file remains.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

TEST(BankWriteVQZAudioTest, SubSoundNamesBecomePlainFileNamesInsideTheAudioFolder)
{
    // The names already taken in this bank. "a" collides and gets its index appended. "b_00002" is
    // here to show that a match needs the whole name: "b" at index 12 stays "b".
    const BankWrittenNames written { "a", "b_00002" };
    const struct
    {
        // An empty name, "." and ".." become the index padded to five digits, and a longer index
        // such as 123456 keeps all its digits. Separators, the colon and the tab become
        // underscores, so "../x" turns into the plain name ".._x" and can't climb out of the
        // folder.
        const char* name;
        int index;
        const char* expected;
    } cases[] = {
        { "tone", 0, "tone" },
        { "", 1, "00001" },
        { "", 123456, "123456" },
        { ".", 4, "00004" },
        { "..", 5, "00005" },
        { "../x", 6, ".._x" },
        { "a/b", 7, "a_b" },
        { "a\\b", 8, "a_b" },
        { "C:x", 9, "C_x" },
        { "tab\there", 10, "tab_here" },
        { "a", 11, "a_00011" },
        { "b", 12, "b" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bankSubSoundFileName(c.name, c.index, &written), std::string(c.expected));
    }
    // Without a set of taken names there is nothing to collide with, so the name comes back
    // without an index.
    EXPECT_EQ(bankSubSoundFileName("a", 3, nullptr), "a");
}

TEST(BankWriteVQZAudioTest, APathOf256BytesOrMoreIsRefusedAndNothingIsWritten)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // The bank folder alone makes the bank's path 256 bytes long.
    const QString longFolder = base.path() + QLatin1Char('/') + QString(255 - 7 - base.path().size() - 1, QLatin1Char('d'));
    // The folder's path is the base, a slash and 247 minus the base's length of "d", which makes
    // 248 in all. A slash and "x.bank" bring it to 255, a slash and "xy.bank" to 256.
    ASSERT_TRUE(QDir().mkpath(longFolder));
    Zevo::System* engine = nullptr;
    ASSERT_EQ(Zevo::createSystem(&engine), ZEVO_OK);
    int index = 0;
    const QByteArray folder = longFolder.toUtf8();
    // The folder was sized in QString units, but the limit is in bytes. This confirms that the two
    // agree here, so the next calls fall exactly on either side of the limit.
    EXPECT_EQ(folder.size() + 1 + 6, 255);
    // "x.bank" fits exactly (255 bytes); "xy.bank" does not.
    EXPECT_EQ(BankWriteVQZAudio(engine, folder.constData(), "xy.bank", base.path().toUtf8().constData(), 0, 0, 16,
                  &index),
        ZEVO_ERR_FILE_BAD);
    // A 255-byte path is used as it is: the engine is asked for the file, which does not exist.
    const ZEVO_RESULT fits =
        BankWriteVQZAudio(engine, folder.constData(), "x.bank", base.path().toUtf8().constData(), 0, 0, 16, &index);
    // The exact error is left to the engine. What matters is that it differs from the one the
    // length check gives, which shows that the path got past that check.
    EXPECT_NE(fits, ZEVO_OK);
    EXPECT_NE(fits, ZEVO_ERR_FILE_BAD);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(QDir(longFolder).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
    engine->release();
}

TEST(BankWriteVQZAudioTest, TheHeaderLayoutsFollowTheSampleFormat)
{
    // The block is the channels times the bytes of a sample: 2 x 2 = 4, 6 x 2 = 12, 1 x 4 = 4.
    // More than two channels or float samples take the extensible tag 0xFFFE, whose sub-format
    // then says PCM (1) or float (3).
    const struct
    {
        const char* what;
        int format;
        int channels;
        quint16 tag;
        quint16 block;
        quint16 bits;
        const char* subFormat; // first byte of the sub-format, or none
    } cases[] = {
        { "stereo 16-bit", ZEVO_SOUND_FORMAT_PCM16, 2, 1, 4, 16, nullptr },
        { "six-channel 16-bit", ZEVO_SOUND_FORMAT_PCM16, 6, 0xFFFE, 12, 16, "\x01" },
        { "mono float", ZEVO_SOUND_FORMAT_PCMFLOAT, 1, 0xFFFE, 4, 32, "\x03" },
    };
    const QByteArray guidTail = QByteArray::fromHex("000000001000800000aa00389b71");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir base;
        ASSERT_TRUE(base.isValid());
        const QByteArray path = base.filePath(QStringLiteral("h.wav")).toUtf8();
        FILE* file = fopen(path.constData(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(Zevo::writeWavHeader(file, c.format, c.channels, 44100, 1000), ZEVO_OK);
        // Closing flushes the header to disk; the bytes are read back through a second handle
        // right after.
        fclose(file);
        const QByteArray h = fileBytes(QString::fromUtf8(path));
        // The header has one size for every format: 12 bytes of RIFF and WAVE, 8 + 40 of format
        // chunk and 8 of data chunk header. The samples start at 68, an offset the extraction
        // tests below rely on.
        ASSERT_EQ(h.size(), 68);
        EXPECT_EQ(h.left(4), "RIFF");
        // The RIFF size leaves out its own first 8 bytes: 1000 bytes of data + 68 - 8 = 1060.
        EXPECT_EQ(u32At(h, 4), 1060u);
        EXPECT_EQ(h.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(u32At(h, 16), 40u);
        EXPECT_EQ(quint16(u32At(h, 20)), c.tag);
        EXPECT_EQ(quint16(u32At(h, 22)), quint16(c.channels));
        EXPECT_EQ(u32At(h, 24), 44100u);
        EXPECT_EQ(u32At(h, 28), 44100u * c.block);
        EXPECT_EQ(quint16(u32At(h, 32)), c.block);
        EXPECT_EQ(quint16(u32At(h, 34)), c.bits);
        if (c.subFormat) {
            // 22 is the number of extension bytes after this field: the valid bits (2), the
            // channel mask (4) and the sub-format (16), which together end at byte 60.
            EXPECT_EQ(quint16(u32At(h, 36)), 22);
            EXPECT_EQ(quint16(u32At(h, 38)), c.bits);
            EXPECT_EQ(u32At(h, 40), 0u);
            // The sub-format opens with the format tag as a 16-bit little-endian value, so the
            // byte from the table is followed by a zero. The 14 bytes after it are the same for
            // PCM and float.
            EXPECT_EQ(h.mid(44, 2), QByteArray(c.subFormat) + QByteArray(1, 0));
            EXPECT_EQ(h.mid(46, 14), guidTail);
        } else {
            // Plain PCM needs just 16 of the 40 format bytes; the other 24 stay in the chunk as
            // zeros, which keeps the data at the same offset as in the extensible layout.
            EXPECT_EQ(h.mid(36, 24), QByteArray(24, 0));
        }
        EXPECT_EQ(h.mid(60, 4), "data");
        EXPECT_EQ(u32At(h, 64), 1000u);
    }
}

namespace {

// Containers built by the sample-bank library from generated 16-bit WAV files, laid one after another into a
// file of their own behind a few bytes of junk, as the sample data of a bank lies inside it.
class BankWriteVQZAudioContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        ASSERT_EQ(Zevo::createSystem(&engine), ZEVO_OK);
        // The output type has to be chosen before init. With this one the tests need no sound
        // device.
        ASSERT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(engine->init(8, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
        ASSERT_EQ(VQZBank_Init(VQZBANK_VQZVERSION_VQZ5, VQZBANK_INIT_NORMAL, 2,
                      base.filePath(QStringLiteral(".cache")).toUtf8().constData()),
            0);
        // The writer doesn't create the audio folder itself: with the folder gone, extracting
        // fails, as the end of the first container test shows.
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("out/audio")));
        // Puts the first container at offset 4, so a writer that ignored the offset would read
        // these bytes instead of a container.
        bank.append("junk");
    }
    // This runs even when an assertion in SetUp failed, so the engine may still be null here.
    void TearDown() override
    {
        VQZBank_Release();
        if (engine)
            engine->release();
    }

    // Writes a ramp that climbs by step per frame from -10000 and wraps after 20000. With step 7,
    // frame 999 holds 6993 - 10000 = -3007. Different steps give the sources different samples, so
    // mixed-up sub-sounds show in a byte comparison. The file's base name becomes the sub-sound's
    // name.
    QString source(const char* name, int frames, int step)
    {
        WavFixture wav;
        const QString path = base.filePath(QString::fromLatin1(name) + QStringLiteral(".wav"));
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning a QString can't do.
        EXPECT_TRUE(wav.write(path, frames, [&](int frame, int) { return double((frame * step) % 20000 - 10000); }));
        return path;
    }

    // Appends a PCM container of the sources; gives its offset and length.
    void addContainer(const QStringList& sources, unsigned int flags, unsigned int* offset, unsigned int* length)
    {
        // The descriptions hold bare pointers into these arrays, so the byte arrays and the
        // pointer list have to live until the build has returned.
        std::vector<QByteArray> paths;
        for (const QString& path : sources)
            paths.push_back(path.toUtf8());
        std::vector<const char*> pointers;
        for (const QByteArray& path : paths)
            pointers.push_back(path.constData());
        std::vector<VQZBANK_SUBSOUND_DESC> descriptions(paths.size());
        for (size_t k = 0; k < paths.size(); ++k) {
            descriptions[k] = VQZBANK_SUBSOUND_DESC {};
            // Takes an address inside the pointer list. That list was filled completely in the
            // loop before, since growing it now could move its elements and leave earlier
            // descriptions dangling.
            descriptions[k].sourcePaths = &pointers[k];
            descriptions[k].sourceCount = 1;
        }
        const QString built = base.filePath(QStringLiteral("built.vqz"));
        ASSERT_EQ(VQZBank_Build(descriptions.data(), unsigned(descriptions.size()), VQZBANK_FORMAT_PCM, flags, 100,
                      nullptr, built.toUtf8().constData()),
            0);
        const QByteArray container = fileBytes(built);
        ASSERT_FALSE(container.isEmpty());
        *offset = unsigned(bank.size());
        *length = unsigned(container.size());
        // The offset was taken before this append, so it is where the container begins. The three
        // bytes behind it keep two containers from touching.
        bank.append(container);
        bank.append("pad");
    }

    // Writes the whole bank collected so far to disk and extracts the container at the given
    // place. The index goes into the list file's name. The counter and the written names are
    // members handed over by address, so they carry on from one call to the next until a test
    // resets them.
    ZEVO_RESULT extract(int index, unsigned int offset, unsigned int length)
    {
        QFile file(base.filePath(QStringLiteral("Test.bank")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bank) != bank.size())
            return ZEVO_ERR_FILE_BAD;
        // The bank has to be complete on disk before the engine opens it by its path.
        file.close();
        return BankWriteVQZAudio(engine, base.path().toUtf8().constData(), "Test.bank",
            base.filePath(QStringLiteral("out")).toUtf8().constData(), index, offset, length, &counter, &written);
    }

    QStringList list(int index) const
    {
        QStringList lines;
        EXPECT_EQ(BankRepacker::loadAudioList(base.filePath(QStringLiteral("out/Test.bank.%1.txt").arg(index)), &lines),
            ZEVO_OK);
        return lines;
    }

    QTemporaryDir base;
    Zevo::System* engine = nullptr;
    QByteArray bank;
    // Counts the sub-sounds written over all containers of the bank. It also supplies the number
    // for a sub-sound without a usable name or with one already taken.
    int counter = 0;
    // Names already written for this bank, without folder or suffix. It has to be cleared together
    // with the counter for a test to start the bank afresh.
    BankWrittenNames written;
};

} // namespace

TEST_F(BankWriteVQZAudioContainerTest, NamesAndTheCounterRunOnAcrossTheContainersOfABank)
{
    const QString a = source("a", 1000, 7);
    const QString c = source("c", 500, 13);
    unsigned int offsets[3] = {};
    unsigned int lengths[3] = {};
    addContainer({ a, c }, 0, &offsets[0], &lengths[0]);
    addContainer({ a, c }, VQZBANK_BUILD_VQZ5_DONTWRITENAMES, &offsets[1], &lengths[1]);
    addContainer({ a, a }, 0, &offsets[2], &lengths[2]);
    // The order matters because the counter and the names build up. The first container takes 0
    // and 1, the nameless second one 2 and 3, and the third finds "a" taken for both of its
    // sub-sounds and gets 4 and 5.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(extract(i, offsets[i], lengths[i]), ZEVO_OK) << i;
    EXPECT_EQ(counter, 6);
    EXPECT_EQ(list(0), QStringList({ QStringLiteral("audio/a.wav"), QStringLiteral("audio/c.wav") }));
    // Without names the sub-sounds are numbered by their place among all sub-sounds of the bank.
    EXPECT_EQ(list(1), QStringList({ QStringLiteral("audio/00002.wav"), QStringLiteral("audio/00003.wav") }));
    // A name the bank already wrote never overwrites the earlier file.
    EXPECT_EQ(list(2), QStringList({ QStringLiteral("audio/a_00004.wav"), QStringLiteral("audio/a_00005.wav") }));
    // The samples come out as the sources held them.
    const QByteArray aSource = fileBytes(a);
    const QByteArray cSource = fileBytes(c);
    for (const char* name : { "a", "00002", "a_00004", "a_00005" }) {
        SCOPED_TRACE(name);
        const QByteArray wav = fileBytes(base.filePath(QStringLiteral("out/audio/%1.wav").arg(QLatin1String(name))));
        ASSERT_GT(wav.size(), 68);
        EXPECT_EQ(u32At(wav, 24), 48000u);
        EXPECT_EQ(quint16(u32At(wav, 20)), 1);
        // Each side skips its own header: 68 bytes in the extracted file, 44 in the generated
        // source. What remains has to match byte for byte.
        EXPECT_EQ(wav.mid(68), aSource.mid(44));
    }
    EXPECT_EQ(fileBytes(base.filePath(QStringLiteral("out/audio/c.wav"))).mid(68), cSource.mid(44));
    // The list of a container whose file cannot be written fails the writer with 13.
    ASSERT_TRUE(QDir(base.filePath(QStringLiteral("out/audio"))).removeRecursively());
    EXPECT_EQ(extract(3, offsets[0], lengths[0]), ZEVO_ERR_FILE_BAD);
}

TEST(BankRepackerListTest, ListLinesReadBackWithoutTheirLineBreaksAndStayInsideTheFolder)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    QStringList lines;
    EXPECT_EQ(BankRepacker::loadAudioList(base.filePath(QStringLiteral("missing.txt")), &lines), ZEVO_ERR_FILE_NOTFOUND);
    const QString list = base.filePath(QStringLiteral("list.txt"));
    // Both kinds of line break are removed. The empty line in the middle stays as an empty entry,
    // so the entries after it keep their positions, while the break at the end adds no entry.
    ASSERT_TRUE(writeText(list, "audio/a.wav\r\n\naudio/c.wav\n"));
    ASSERT_EQ(BankRepacker::loadAudioList(list, &lines), ZEVO_OK);
    EXPECT_EQ(lines, QStringList({ QStringLiteral("audio/a.wav"), QString(), QStringLiteral("audio/c.wav") }));
    ASSERT_TRUE(writeText(list, "audio/a.wav"));
    // The list still holds three lines from the load before. Finding exactly one now shows that
    // loading replaces the content instead of adding to it, and that a last line without a break
    // counts.
    ASSERT_EQ(BankRepacker::loadAudioList(list, &lines), ZEVO_OK);
    EXPECT_EQ(lines, QStringList({ QStringLiteral("audio/a.wav") }));
    ASSERT_TRUE(writeText(list, ""));
    ASSERT_EQ(BankRepacker::loadAudioList(list, &lines), ZEVO_OK);
    EXPECT_TRUE(lines.isEmpty());

    // Two dots matter only as a whole path part: "audio/..a.wav" is an ordinary name, while
    // "audio/../../a.wav" goes one level down and two up. Backslashes count as separators on every
    // platform, and absolute, drive and server paths are refused, as is an empty line.
    const struct
    {
        const char* line;
        bool inside;
    } cases[] = {
        { "audio/a.wav", true },   { "audio/..a.wav", true }, { "", false },
        { "/etc/passwd", false },  { "../a.wav", false },     { "audio/../../a.wav", false },
        { "audio\\..\\..\\a.wav", false }, { "C:/a.wav", false }, { "\\\\server\\a.wav", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(BankRepacker::isContainedListLine(QString::fromUtf8(c.line)), c.inside);
    }
}

TEST(BankRepackerFolderTest, UnpackFoldersAreNewAndForTheUserAlone)
{
    QTemporaryDir userData;
    ASSERT_TRUE(userData.isValid());
    // Whether the variable was set is kept apart from its value, because qgetenv gives an empty
    // array both for an unset variable and for an empty one.
    const QByteArray previous = qgetenv("LOCALAPPDATA");
    const bool hadPrevious = qEnvironmentVariableIsSet("LOCALAPPDATA");
    qputenv("LOCALAPPDATA", userData.path().toUtf8());
    const QString first = BankRepacker::makeUnpackFolder();
    const QString second = BankRepacker::makeUnpackFolder();
    if (hadPrevious)
        qputenv("LOCALAPPDATA", previous);
    else
        qunsetenv("LOCALAPPDATA");
    // The assertions wait until the environment is restored, so a fatal failure here can't leave
    // the variable pointing at this test's folder.
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    for (const QString& folder : { first, second }) {
        const QFileInfo info(folder);
        EXPECT_TRUE(info.isDir());
        EXPECT_EQ(info.absolutePath(), QDir(userData.path()).filePath(QStringLiteral("Zevo Sarnel/UnsavedProjects")));
        EXPECT_TRUE(info.fileName().startsWith(QLatin1String("Unpack-")));
        // "Unpack-" takes 7 characters, which leaves 6 that make the folder's name unique.
        EXPECT_EQ(info.fileName().size(), 13);
        EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                           | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
            QFileDevice::Permissions());
        EXPECT_TRUE(info.permissions() & QFileDevice::ReadOwner);
    }
}

namespace {

// A project whose event plays a generated one-second tone from a bank of its own, built with the master bank
// (a strings bank without sample data) into a folder of the test's own; the repacker's temporary folders go
// under a user-data folder of the test's own.
class BankRepackerTest : public RuntimeEventTest
{
protected:
    // The order matters. The user-data folder is in place before the base fixture starts, the
    // output folder is set before the build, and the bank is complete, with whatever prepareBank
    // adds, before the builder gets it. The built folder is read from the platform afterwards.
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        RuntimeEventTest::SetUp();
        // A fatal assertion leaves only the function it is in, so after the base class's SetUp,
        // and again after prepareBank, the failure has to be asked for before going on.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(output.isValid());
        Platform* platform = qobject_cast<Platform*>(workspace->platforms().value(0));
        ASSERT_NE(platform, nullptr);
        edit([&] { workspace->setPropertyValue("builtBanksOutputDirectory", output.path()); });
        tone = generatedAudioFile(toneName(), 48000,
            [](int frame) { return 0.5 * std::sin(2.0 * M_PI * 440.0 * frame / 48000.0); });
        ASSERT_NE(tone, nullptr);
        ASSERT_NE(placeSingleSound(0.0, 1.0, tone), nullptr);
        auto* folder = qobject_cast<MasterBankFolder*>(workspace->masterBankFolder());
        ASSERT_NE(folder, nullptr);
        Bank* sfx = make<Bank>("Bank");
        ASSERT_NE(sfx, nullptr);
        edit([&] {
            sfx->setName(QStringLiteral("SFX"));
            folder->addItem(sfx);
            sfx->addEvent(event);
        });
        prepareBank(sfx);
        ASSERT_FALSE(HasFatalFailure());
        // Only the SFX bank is asked for, yet the master bank comes out too, as the check after
        // the build confirms.
        BankBuilder builder(workspace, { sfx }, { platform });
        QStringList errors;
        ASSERT_TRUE(buildAndWait(builder, &errors));
        // Finishing in time and finishing without errors are separate results: buildAndWait
        // returns true for a build that reported errors, so the list is checked as well.
        ASSERT_EQ(errors.count(), 0) << errors.value(0).toStdString();
        banks = QDir(platform->builtBanksDirectory().value());
        ASSERT_TRUE(QFile::exists(banks.filePath(QStringLiteral("SFX.bank"))));
        ASSERT_TRUE(QFile::exists(banks.filePath(QStringLiteral("Master Bank.bank"))));
    }

    virtual QString toneName() const { return QStringLiteral("tone.wav"); }
    // Changes the bank before it is built.
    virtual void prepareBank(Bank*) { }

    QTemporaryDir userData;
    QTemporaryDir output;
    AudioFile* tone = nullptr;
    // The folder of the built banks, set at the end of SetUp. The repacker writes its lists, its
    // audio folder and its target folders into it too, so a later repacker in the same test finds
    // what an earlier one left there.
    QDir banks;
};

} // namespace

namespace {

// The size field gives the body's length without the zero byte that pads an odd body to an even
// length. The id must have at least four characters, as exactly four are copied.
QByteArray riffChunk(const char* id, const QByteArray& body)
{
    QByteArray bytes(id, 4);
    for (int k = 0; k < 4; ++k)
        bytes += char((quint32(body.size()) >> (8 * k)) & 0xFF);
    bytes += body;
    if (body.size() & 1)
        bytes += '\0';
    return bytes;
}

// A bank's outline: the project list with a sample-data table stating `stated` entries in the given control
// encoding and holding `held` of them, then a sample-data chunk.
QByteArray bankOutline(quint32 stated, int held, bool wide)
{
    // The count sits above a lowest bit that is set: one entry gives 3, two give 5.
    const quint32 control = stated << 1 | 1;
    QByteArray table;
    const auto put16 = [&table](quint32 v) {
        table += char(v & 0xFF);
        table += char((v >> 8) & 0xFF);
    };
    if (wide) {
        // The wide form sets the top bit of the first 16-bit value, keeps the low 15 bits of the
        // control there and puts the rest into a second value. Three entries give a control of 7,
        // written as 0x8007 and 0x0000; 2^29 entries give 2^30 + 1, written as 0x8001 and 0x8000.
        put16(0x8000 | (control & 0x7FFF));
        put16(control >> 15);
    } else {
        put16(control);
    }
    put16(8);
    // The entries are filled with what is held, not with what is stated, so a test can make a
    // table that promises more than it has.
    table += QByteArray(8 * held, '\x11');
    const QByteArray proj = riffChunk("LIST", "PROJ" + riffChunk("BNKI", QByteArray(12, 0)) + riffChunk("SNDH", table));
    const QByteArray body = "QRX " + proj + riffChunk("SND ", QByteArray(40, 0));
    return riffChunk("RIFF", body);
}

} // namespace

TEST(BankSoundInfoTest, FindsTheTableAndTheDataOnlyInsideTheFile)
{
    struct Case
    {
        const char* label;
        quint32 stated;
        int held;
        int expected;
        bool wide;
        ZEVO_RESULT result;
    } const cases[] = {
        { "one entry", 1, 1, 1, false, ZEVO_OK },
        { "three entries, 32-bit control", 3, 3, 3, true, ZEVO_OK },
        { "the caller expects another count", 2, 2, 3, false, ZEVO_ERR_INTERNAL },
        { "a table shorter than it states", 4, 2, 4, false, ZEVO_ERR_INTERNAL },
        // 8 x 2^29 wraps to 0 in 32 bits: the table would seem to fit in any chunk.
        { "a count whose byte size wraps 32 bits", 1u << 29, 1, 1 << 29, true, ZEVO_ERR_INTERNAL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray bytes = bankOutline(c.stated, c.held, c.wide);
        QBuffer file(&bytes);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        qint64 table = -1;
        qint64 data = -1;
        EXPECT_EQ(findBankSoundInfo(file, c.expected, &table, &data), c.result);
        // The positions are checked only after a success; a refused outline makes no promise about
        // them.
        if (c.result != ZEVO_OK)
            continue;
        // The table's entries follow its control value and item size; the data follows the "SND " header.
        EXPECT_EQ(table, bytes.indexOf("SNDH") + 8 + (c.wide ? 4 : 2) + 2);
        // A narrow control puts the first entry 12 bytes after the start of "SNDH", a wide one 14.
        // Reading the filler back from there shows that the position is that of the entries
        // themselves.
        EXPECT_EQ(bytes.mid(int(table), 8 * c.held), QByteArray(8 * c.held, '\x11'));
        // The search for "SND " passes over "SNDH", because the fourth character differs.
        EXPECT_EQ(data, bytes.indexOf("SND ") + 8);
    }
    // A chunk stating more bytes than the file has ends the search.
    QByteArray cut = bankOutline(1, 1, false);
    // The data chunk still states 40 bytes but 30 are left. The table itself is intact, and the
    // result is a format error, unlike the internal error for a table that doesn't fit.
    cut.chop(10);
    QBuffer file(&cut);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    qint64 table = -1;
    qint64 data = -1;
    EXPECT_EQ(findBankSoundInfo(file, 1, &table, &data), ZEVO_ERR_FORMAT);
}

TEST_F(BankRepackerTest, AFolderWithoutBanksDoesNothing)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    BankRepacker repacker(workspace);
    // One repacker can run all three operations here because no bank gets loaded; once it holds a
    // bank, another operation on the same folder is refused.
    EXPECT_EQ(repacker.extractBanksInFolder(empty.path()), ZEVO_OK);
    EXPECT_EQ(repacker.repackBanksInFolder(empty.path()), ZEVO_OK);
    EXPECT_EQ(repacker.reconstructBanksInFolder(empty.path()), ZEVO_OK);
    EXPECT_EQ(repacker.bankCount(), 0);
    EXPECT_EQ(repacker.assetCount(), 0);
    EXPECT_TRUE(QDir(empty.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(BankRepackerTest, ExtractWritesOneWavPerSubSoundAndOneListPerContainer)
{
    BankRepacker repacker(workspace);
    ASSERT_EQ(repacker.extractBanksInFolder(banks.path()), ZEVO_OK);
    // The master bank and its strings bank, without sample data, count too.
    EXPECT_EQ(repacker.bankCount(), 3);
    EXPECT_FALSE(QFile::exists(banks.filePath(QStringLiteral("Master Bank.bank.0.txt"))));
    EXPECT_FALSE(QFile::exists(banks.filePath(QStringLiteral("Master Bank.strings.bank.0.txt"))));
    QStringList lines;
    ASSERT_EQ(BankRepacker::loadAudioList(banks.filePath(QStringLiteral("SFX.bank.0.txt")), &lines), ZEVO_OK);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("audio/"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QLatin1String(".wav")));
    const QByteArray wav = fileBytes(banks.filePath(lines[0]));
    ASSERT_GE(wav.size(), 68);
    EXPECT_EQ(wav.left(4), "RIFF");
    // Both sizes are compared with the file's real length, so this also catches a header written
    // with a size that wasn't corrected to the samples that followed.
    EXPECT_EQ(u32At(wav, 4), quint32(wav.size() - 8));
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32At(wav, 16), 40u);
    EXPECT_EQ(wav.mid(60, 4), "data");
    EXPECT_EQ(u32At(wav, 64), quint32(wav.size() - 68));
    EXPECT_EQ(u32At(wav, 24), 48000u);
    const int channels = quint8(wav[22]);
    const int bits = quint8(wav[34]);
    // Guards the divisions below, which use the bytes of one frame: channels x bits / 8, for
    // example 1 x 16 / 8 = 2.
    ASSERT_GT(channels * bits, 0);
    // One second of the tone, whole frames.
    EXPECT_EQ((wav.size() - 68) % (channels * bits / 8), 0);
    // The length may be off by 2048 frames, about 43 ms, so the check doesn't depend on the format
    // the bank was built with.
    EXPECT_NEAR(double(wav.size() - 68) / (channels * bits / 8), 48000.0, 2048.0);
}

TEST_F(BankRepackerTest, RepackWritesAlignedBanksPerTargetAndRemovesItsTemporaryFolder)
{
    // Declared outside the block because the path is needed after the repacker is gone: the
    // block's end destroys it, and by then its temporary folder must have been removed.
    QString tempDir;
    {
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.repackBanksInFolder(banks.path()), ZEVO_OK);
        // The strings bank is copied, not counted; the failed console targets still count the bank.
        EXPECT_EQ(repacker.bankCount(), 1);
        tempDir = repacker.tempDir();
    }
    EXPECT_TRUE(tempDir.contains(QLatin1String("/UnsavedProjects/Unpack-"))) << tempDir.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tempDir));
    const QByteArray original = fileBytes(banks.filePath(QStringLiteral("SFX.bank")));
    const QByteArray master = fileBytes(banks.filePath(QStringLiteral("Master Bank.bank")));
    const QByteArray strings = fileBytes(banks.filePath(QStringLiteral("Master Bank.strings.bank")));
    for (const char* target : { "PCM", "Desktop", "Mobile", "PS4", "XBoxOne" }) {
        SCOPED_TRACE(target);
        const QDir folder(banks.filePath(QString::fromLatin1(target)));
        ASSERT_TRUE(folder.exists());
        EXPECT_EQ(fileBytes(folder.filePath(QStringLiteral("Master Bank.bank"))), master);
        EXPECT_EQ(fileBytes(folder.filePath(QStringLiteral("Master Bank.strings.bank"))), strings);
        const QByteArray repacked = fileBytes(folder.filePath(QStringLiteral("SFX.bank")));
        if (!strcmp(target, "PS4") || !strcmp(target, "XBoxOne")) {
            // Their encoders are not available here: no output, not even a half-written one.
            EXPECT_FALSE(folder.exists(QStringLiteral("SFX.bank")));
            // These two targets still have their folder with the copied master and strings banks,
            // and the operation as a whole still succeeds; the bank itself is what is left out.
            continue;
        }
        ASSERT_GT(repacked.size(), 12);
        EXPECT_EQ(u32At(repacked, 4), quint32(repacked.size() - 8));
        // Find the "SNDH" table and the "SND " chunk; the table names the chunk's 32-byte aligned data.
        const int sndh = repacked.indexOf("SNDH");
        ASSERT_GT(sndh, 0);
        // The search starts behind the table's own id, so it finds the first data chunk after the
        // table.
        const int snd = repacked.indexOf("SND ", sndh + 4);
        ASSERT_GT(snd, sndh);
        const int entries = sndh + 8 + 4; // control value and item size of a one-entry table
        const quint32 offset = u32At(repacked, entries);
        const quint32 length = u32At(repacked, entries + 4);
        EXPECT_EQ(offset % 32, 0u);
        // The padding lies inside the chunk, in front of the data, so its length is the chunk size
        // minus the data length. With a chunk at 1000 the body starts at 1008; the data moves up
        // to 1024, and the chunk states 16 bytes more than the table does.
        EXPECT_EQ(offset, quint32(snd + 8 + (u32At(repacked, snd + 4) - length)));
        // The data runs to the last byte of the file, with nothing after the chunk.
        EXPECT_EQ(offset + length, quint32(repacked.size()));
        EXPECT_EQ(repacked.mid(int(offset), 4), QByteArray("VQZ5"));
        // Everything before the first "SND " chunk but the table and the RIFF size stays as it was.
        EXPECT_EQ(repacked.mid(8, entries - 8), original.mid(8, entries - 8));
        // The 8 bytes skipped between the two comparisons are the table's single entry, whose
        // offset and length may change. Comparing at equal positions works because the table keeps
        // its size and nothing in front of the data chunk moves.
        EXPECT_EQ(repacked.mid(entries + 8, snd - entries - 8), original.mid(entries + 8, snd - entries - 8));
    }
}

TEST_F(BankRepackerTest, ThePcmRepackHoldsTheExtractedSamplesBitForBit)
{
    {
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.extractBanksInFolder(banks.path()), ZEVO_OK);
    }
    const QByteArray extracted = fileBytes(banks.filePath(QStringLiteral("audio/tone.wav")));
    ASSERT_GT(extracted.size(), 68) << "the built bank names its sub-sound after the file";
    {
        // The repack uses the WAV files extracted beside the bank.
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.repackBanksInFolder(banks.path()), ZEVO_OK);
    }
    const QDir pcm(banks.filePath(QStringLiteral("PCM")));
    // Extracting counts banks without sample data too. With the copied master and strings banks
    // removed, the count of 1 below is the repacked bank alone.
    ASSERT_TRUE(QFile::remove(pcm.filePath(QStringLiteral("Master Bank.bank"))));
    ASSERT_TRUE(QFile::remove(pcm.filePath(QStringLiteral("Master Bank.strings.bank"))));
    {
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.extractBanksInFolder(pcm.path()), ZEVO_OK);
        EXPECT_EQ(repacker.bankCount(), 1);
    }
    // Compares the whole files, so the rate, the channels and the sample format have to survive
    // the repack as well as the samples.
    EXPECT_EQ(fileBytes(pcm.filePath(QStringLiteral("audio/tone.wav"))), extracted);
}

// A game plays the event from the built banks and, in another run, from their PCM repack, each into the
// non-real-time WAV writer: the repack sounds the same, sample for sample, from the same tick after the start.
TEST_F(BankRepackerTest, ThePcmRepackPlaysAsTheOriginalBankDoes)
{
    {
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.repackBanksInFolder(banks.path()), ZEVO_OK);
    }
    const QDir pcm(banks.filePath(QStringLiteral("PCM")));
    ASSERT_TRUE(QFile::exists(pcm.filePath(QStringLiteral("SFX.bank"))));
    QTemporaryDir renders;
    ASSERT_TRUE(renders.isValid());
    const ZEVO_GUID id = QUuid_toZevoGuid(event->id());
    struct Heard
    {
        example_render::Signal signal;
        // A position in the recorded signal, used below as an index into both channels. A negative
        // value means there is no usable start, and it is asserted against before any indexing.
        long start = -1;
    };
    const auto play = [&](const QDir& folder, const QString& wav) {
        Heard heard;
        example_render::Game game(folder.path(), QDir(renders.path()).filePath(wav), {});
        EXPECT_TRUE(game.error().isEmpty()) << game.error().toStdString();
        Zevo::Sarnel::EventDescription* description = nullptr;
        EXPECT_EQ(game.system()->getEventByID(&id, &description), ZEVO_OK);
        heard.start = game.playToEnd(game.create(description, QStringLiteral("the tone's event")), 5.0);
        // Records a little longer, so that the comparison below, which runs 4800 frames past the
        // end of the sound, has recorded frames to look at.
        game.run(0.1);
        EXPECT_TRUE(game.error().isEmpty()) << game.error().toStdString();
        heard.signal = game.finish();
        return heard;
    };
    const Heard original = play(banks, QStringLiteral("original.wav"));
    const Heard repacked = play(pcm, QStringLiteral("repacked.wav"));
    ASSERT_GE(original.start, 0);
    ASSERT_GE(repacked.start, 0);
    const std::vector<float>& want = original.signal.left;
    const std::vector<float>& got = repacked.signal.left;
    const long wantOnset = example_render::firstAbove(want, original.start);
    const long gotOnset = example_render::firstAbove(got, repacked.start);
    ASSERT_GE(wantOnset, 0) << "the original bank plays the tone";
    ASSERT_GE(gotOnset, 0) << "the repacked bank plays the tone";
    // The two runs may start the event at different positions, so onsets are compared relative to
    // each run's own start.
    EXPECT_EQ(gotOnset - repacked.start, wantOnset - original.start);
    const long wantEnd = example_render::endOfSound(want, wantOnset);
    const long gotEnd = example_render::endOfSound(got, gotOnset);
    EXPECT_EQ(gotEnd - gotOnset, wantEnd - wantOnset);
    EXPECT_NEAR(double(wantEnd - wantOnset), 48000.0, 2048.0) << "one second of the tone";
    // Measures 0.8 s from the middle: it begins 4800 frames after the onset and ends 43200 after
    // it, clear of the start and the end of the tone.
    EXPECT_NEAR(example_render::frequency(got, gotOnset + 4800, 38400), 440.0, 1.0);
    // Everything heard from the start to past the end, both channels.
    long differing = 0;
    float largest = 0.0f;
    for (long i = 0; i < wantEnd - original.start + 4800; ++i) {
        for (const auto channel : { &example_render::Signal::left, &example_render::Signal::right }) {
            const std::vector<float>& a = original.signal.*channel;
            const std::vector<float>& b = repacked.signal.*channel;
            // Each run is indexed from its own start: with starts at 1024 and 2048, the first step
            // compares frame 1024 of one with frame 2048 of the other. A position past the end of
            // a recording counts as silence, so a shorter recording passes only if the other is
            // silent there.
            const size_t at = size_t(original.start + i), bt = size_t(repacked.start + i);
            const float difference = std::fabs((at < a.size() ? a[at] : 0.0f) - (bt < b.size() ? b[bt] : 0.0f));
            largest = std::max(largest, difference);
            differing += difference > 1e-6f;
        }
    }
    EXPECT_EQ(differing, 0) << "the largest difference is " << largest;
}

TEST_F(BankRepackerTest, TheCompressedRepacksHoldTheSamplesWithinTheCodecsTolerance)
{
    // One folder operation per repacker: the banks it loaded stay loaded until it goes.
    {
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.extractBanksInFolder(banks.path()), ZEVO_OK);
        EXPECT_EQ(repacker.repackBanksInFolder(banks.path()), ZEVO_ERR_BANK_ALREADY_LOADED);
    }
    {
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.repackBanksInFolder(banks.path()), ZEVO_OK);
    }
    const QByteArray extracted = fileBytes(banks.filePath(QStringLiteral("audio/tone.wav")));
    ASSERT_GT(extracted.size(), 68);
    ASSERT_EQ(quint8(extracted[34]), 16) << "the extracted tone is 16-bit";
    const int channels = quint8(extracted[22]);
    ASSERT_EQ(channels, 1) << "the tone is generated mono";
    // Reads the samples in place behind the 68-byte header, so the byte array must stay alive and
    // unchanged while this pointer is used. The checks for 16 bits and one channel come first
    // because the cast and the count below depend on them.
    const auto* reference = reinterpret_cast<const qint16*>(extracted.constData() + 68);
    const int count = (extracted.size() - 68) / 2;
    struct Target
    {
        const char* name;
        // Seamless looping stretches the whole sound to a whole number of the codec's blocks, at the same rate.
        int stretchBlock;
    };
    for (const Target target : { Target { "Desktop", 0 }, Target { "Mobile", 256 } }) {
        SCOPED_TRACE(target.name);
        const QDir folder(banks.filePath(QString::fromLatin1(target.name)));
        for (const char* name : { "Master Bank.bank", "Master Bank.strings.bank" })
            ASSERT_TRUE(QFile::remove(folder.filePath(QString::fromLatin1(name))));
        {
            BankRepacker repacker(workspace);
            ASSERT_EQ(repacker.extractBanksInFolder(folder.path()), ZEVO_OK);
        }
        const QByteArray decoded = fileBytes(folder.filePath(QStringLiteral("audio/tone.wav")));
        ASSERT_GT(decoded.size(), 68);
        ASSERT_EQ(quint8(decoded[34]), 16);
        ASSERT_EQ(quint8(decoded[22]), channels);
        ASSERT_EQ(u32At(decoded, 24), u32At(extracted, 24)) << "the sample rate";
        const auto* samples = reinterpret_cast<const qint16*>(decoded.constData() + 68);
        const int decodedCount = (decoded.size() - 68) / 2;
        // The stretched reference: the extracted tone read at the decoded sound's rate of progress.
        const double step = target.stretchBlock ? double(count) / decodedCount : 1.0;
        // The length is rounded up to a whole number of blocks: 48000 frames become 188 x 256 =
        // 48128. The step is then 48000 / 48128, about 0.9973, so the reference is read slightly
        // slower to fill the longer sound.
        if (target.stretchBlock)
            EXPECT_EQ(decodedCount, (count + target.stretchBlock - 1) / target.stretchBlock * target.stretchBlock);
        else
            EXPECT_NEAR(decodedCount, count, 2048);
        // Interpolates between two neighbouring reference samples. At j = 1000 with the step
        // above, x is about 997.34, so the value is 0.66 of sample 997 plus 0.34 of sample 998.
        // Without stretching f is 0 and this is sample j itself. Where no following sample exists
        // it gives 0.
        const auto expected = [&](int j) {
            const double x = j * step;
            const int i = int(x);
            const double f = x - i;
            return i + 1 < count ? reference[i] * (1.0 - f) + reference[i + 1] * f : 0.0;
        };
        // The codec's delay is at most a few hundred frames: the best alignment's error is far below the signal.
        double best = -1.0;
        double signal = 0.0;
        // Tries every shift up to 1024 frames either way and keeps the one with the smallest
        // squared error, so the codec's delay needn't be known.
        for (int shift = -1024; shift <= 1024; ++shift) {
            double noise = 0.0;
            double power = 0.0;
            // Leaves 2048 frames out at each end, twice the largest shift, so the shifted position
            // stays inside the decoded sound and the edges don't count. Each shift is judged over
            // the same frames, which makes the errors comparable.
            for (int j = 2048; j < decodedCount - 2048; ++j) {
                const double r = expected(j);
                const int k = j + shift;
                const double d = r - (k >= 0 && k < decodedCount ? samples[k] : 0);
                noise += d * d;
                power += r * r;
            }
            if (best < 0.0 || noise < best) {
                best = noise;
                signal = power;
            }
        }
        // Both sums run over the same frames, so their ratio is noise power to signal power, and
        // 0.01 is 20 dB. Were no frame compared, 0 / 0 would fail this check too.
        EXPECT_LT(best / signal, 0.01) << "signal to noise below 20 dB";
    }
}

TEST_F(BankRepackerTest, ListLinesOutsideTheFolderFailTheirTargetsAndAreSkippedByReconstruct)
{
    {
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.extractBanksInFolder(banks.path()), ZEVO_OK);
    }
    ASSERT_TRUE(writeText(banks.filePath(QStringLiteral("SFX.bank.0.txt")), "../outside.wav\n"));
    // Puts a real, readable WAV where the line points, so the targets can't fail merely because
    // nothing is there.
    QFile::copy(banks.filePath(QStringLiteral("audio/tone.wav")), QFileInfo(banks.path()).absolutePath() + "/outside.wav");
    {
        BankRepacker repacker(workspace);
        // The refused line costs each target its bank, but the operation still returns success and
        // counts the bank; the absent output files are what show the refusal.
        ASSERT_EQ(repacker.repackBanksInFolder(banks.path()), ZEVO_OK);
        EXPECT_EQ(repacker.bankCount(), 1);
    }
    for (const char* target : { "PCM", "Desktop", "Mobile" })
        EXPECT_FALSE(QFile::exists(banks.filePath(QStringLiteral("%1/SFX.bank").arg(QLatin1String(target))))) << target;
    // With the asset gone, reconstruct has a reason to write it, so a count of 0 means that the
    // list line was skipped and not that there was nothing to do.
    ASSERT_TRUE(QFile::remove(tone->absoluteFilePath()));
    BankRepacker repacker(workspace);
    ASSERT_EQ(repacker.reconstructBanksInFolder(banks.path()), ZEVO_OK);
    EXPECT_EQ(repacker.assetCount(), 0);
    EXPECT_FALSE(QFile::exists(tone->absoluteFilePath()));
}

TEST_F(BankRepackerTest, ReconstructWritesOnlyMissingAssetsFromTheExtractedWavs)
{
    {
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.reconstructBanksInFolder(banks.path()), ZEVO_OK);
        // The asset is on disk: nothing to do, but the bank with sample data counts.
        EXPECT_EQ(repacker.bankCount(), 1);
        EXPECT_EQ(repacker.assetCount(), 0);
        // Checked while the repacker still exists: once the operation has returned, no temporary
        // folder may be left, without waiting for the destructor.
        EXPECT_FALSE(QFileInfo::exists(repacker.tempDir()));
    }
    {
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.extractBanksInFolder(banks.path()), ZEVO_OK);
    }
    const QString asset = tone->absoluteFilePath();
    ASSERT_TRUE(QFile::remove(asset));
    BankRepacker repacker(workspace);
    ASSERT_EQ(repacker.reconstructBanksInFolder(banks.path()), ZEVO_OK);
    EXPECT_EQ(repacker.assetCount(), 1);
    // The asset is a byte copy of the extracted WAV, header included, and not a new encoding of
    // it.
    EXPECT_EQ(fileBytes(asset), fileBytes(banks.filePath(QStringLiteral("audio/tone.wav"))));
}

TEST_F(BankRepackerTest, ABankTheRuntimeRefusesEndsTheFolderOperationBeforeAnythingIsEncoded)
{
    // The runtime reads the same sample-data table: one whose item size is not 8 is refused at load.
    const QString path = banks.filePath(QStringLiteral("SFX.bank"));
    QByteArray bytes = fileBytes(path);
    const int sndh = bytes.indexOf("SNDH");
    ASSERT_GT(sndh, 0);
    // Confirms that the byte about to be changed is the item size: it follows the 8-byte chunk
    // header and the 2-byte control value of a one-entry table.
    ASSERT_EQ(quint8(bytes[sndh + 8 + 2]), 8);
    bytes[sndh + 8 + 2] = 4;
    ASSERT_TRUE(writeText(path, bytes));
    // Leaves the damaged bank as the only one in the folder, so the count of 0 and the error don't
    // depend on which bank is loaded first.
    for (const char* name : { "Master Bank.bank", "Master Bank.strings.bank" })
        ASSERT_TRUE(QFile::remove(banks.filePath(QString::fromLatin1(name))));
    BankRepacker repacker(workspace);
    EXPECT_EQ(repacker.repackBanksInFolder(banks.path()), ZEVO_ERR_FILE_BAD);
    EXPECT_EQ(repacker.bankCount(), 0);
    EXPECT_FALSE(QFile::exists(banks.filePath(QStringLiteral("PCM/SFX.bank"))));
    EXPECT_FALSE(QFileInfo::exists(repacker.tempDir()));
    // Each operation names the bank it could not load, with the runtime's reason.
    const QString named = QStringLiteral("The bank \"%1\" could not be loaded: %2")
                              .arg(QDir::toNativeSeparators(path), QString::fromUtf8(ZEVO_ErrorString(ZEVO_ERR_FILE_BAD)));
    for (const auto operation : { &BankRepacker::extractBanksInFolder, &BankRepacker::repackBanksInFolder,
             &BankRepacker::reconstructBanksInFolder }) {
        // A repacker of its own for each operation, so the error text can only come from the
        // operation just run and no earlier load can change the result.
        BankRepacker each(workspace);
        EXPECT_EQ((each.*operation)(banks.path()), ZEVO_ERR_FILE_BAD);
        EXPECT_EQ(each.errorString(), named);
    }
}

TEST_F(BankRepackerTest, ASecondCopyOfALoadedBankEndsTheFolderOperationWithTheRuntimesResult)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Both files hold the same bank under different names, and the runtime refuses the second
    // although its file name is new.
    for (const char* name : { "SFX.bank", "SFX copy.bank" })
        ASSERT_TRUE(QFile::copy(banks.filePath(QStringLiteral("SFX.bank")), folder.filePath(QString::fromLatin1(name))));
    BankRepacker repacker(workspace);
    EXPECT_EQ(repacker.extractBanksInFolder(folder.path()), ZEVO_ERR_BANK_ALREADY_LOADED);
    // The bank loaded before the failure stays in the count.
    EXPECT_EQ(repacker.bankCount(), 1);
    // The second copy is named, whichever of the two the folder listed first.
    EXPECT_TRUE(repacker.errorString().startsWith(QStringLiteral("The bank \"%1").arg(QDir::toNativeSeparators(folder.path()))))
        << repacker.errorString().toStdString();
    EXPECT_TRUE(repacker.errorString().endsWith(QStringLiteral(".bank\" could not be loaded: %1")
                                                    .arg(QString::fromUtf8(ZEVO_ErrorString(ZEVO_ERR_BANK_ALREADY_LOADED)))))
        << repacker.errorString().toStdString();
}

namespace {

// The asset's file is named ".ogg" (the engine reads it by its content); its extracted source is a ".wav".
class BankRepackerOtherSuffixTest : public BankRepackerTest
{
protected:
    QString toneName() const override { return QStringLiteral("music/tone.ogg"); }
};

} // namespace

TEST_F(BankRepackerOtherSuffixTest, AReconstructedAssetMovesToTheSuffixOfItsSource)
{
    {
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.extractBanksInFolder(banks.path()), ZEVO_OK);
    }
    // The path is taken before reconstructing, because the asset's own path changes with its
    // suffix during the operation.
    const QString oldFile = tone->absoluteFilePath();
    ASSERT_TRUE(oldFile.endsWith(QLatin1String("music/tone.ogg"))) << oldFile.toStdString();
    ASSERT_TRUE(QFile::remove(oldFile));
    BankRepacker repacker(workspace);
    ASSERT_EQ(repacker.reconstructBanksInFolder(banks.path()), ZEVO_OK);
    EXPECT_EQ(repacker.assetCount(), 1);
    // The copy is made under the asset's old name; the asset then takes the source's suffix (its file follows
    // through the project's own file moves).
    EXPECT_EQ(tone->assetPath(), QStringLiteral("music/tone.wav"));
    const QByteArray extracted = fileBytes(banks.filePath(QStringLiteral("audio/tone.wav")));
    ASSERT_FALSE(extracted.isEmpty());
    // Either place will do, since the test doesn't wait for the file move. An absent file reads as
    // empty, and the check above that the extracted data isn't empty keeps it from matching by
    // accident.
    EXPECT_TRUE(fileBytes(oldFile) == extracted || fileBytes(tone->absoluteFilePath()) == extracted);
}

namespace {

// The SFX bank also holds an audio table, whose sounds the builder writes as a second container.
class BankRepackerTwoContainerTest : public BankRepackerTest
{
protected:
    void prepareBank(Bank* sfx) override
    {
        ASSERT_TRUE(tableFolder.isValid());
        WavFixture wav;
        // 2400 frames at 24000 Hz make 0.1 s, short enough to tell this sound from the one-second
        // tone by its length alone.
        wav.rate = 24000;
        ASSERT_TRUE(wav.writeSine(QDir(tableFolder.path()).filePath(QStringLiteral("line.wav")), 2400, 300.0));
        // Listed by key, so that no style table is needed to find the audio files.
        ASSERT_TRUE(writeText(QDir(tableFolder.path()).filePath(QStringLiteral("keys.txt")), "line,line.wav\n"));
        // A fatal assertion in this lambda leaves only the lambda; SetUp asks for the failure once
        // prepareBank has returned.
        edit([&] {
            ManagedObjectPtr table = createNewObject(sfx, QStringLiteral("AudioTable"));
            ASSERT_NE(table, nullptr);
            // The bank is given the bare pointer below, so the managed one is kept here after the
            // local one goes out of scope.
            held.append(table);
            table->setPropertyValue("sourceDirectory", tableFolder.path());
            sfx->setAudioTable(table.data());
        });
    }

    // A member rather than a local of prepareBank, because the builder reads the folder after that
    // method has returned.
    QTemporaryDir tableFolder;
};

} // namespace

TEST_F(BankRepackerTwoContainerTest, BothContainersAreExtractedAndRepackedIntoAlignedChunks)
{
    {
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.extractBanksInFolder(banks.path()), ZEVO_OK);
    }
    QStringList first;
    QStringList second;
    ASSERT_EQ(BankRepacker::loadAudioList(banks.filePath(QStringLiteral("SFX.bank.0.txt")), &first), ZEVO_OK);
    ASSERT_EQ(BankRepacker::loadAudioList(banks.filePath(QStringLiteral("SFX.bank.1.txt")), &second), ZEVO_OK);
    ASSERT_EQ(first.size() + second.size(), 2);
    ASSERT_EQ(first.size(), 1);
    // The table's 0.1 s line and the event's 1 s tone, at the platform's rate.
    QList<double> seconds;
    for (const QString& line : first + second) {
        const QByteArray wav = fileBytes(banks.filePath(line));
        ASSERT_GT(wav.size(), 68) << line.toStdString();
        const int frameBytes = quint8(wav[22]) * quint8(wav[34]) / 8;
        ASSERT_GT(frameBytes, 0);
        // Bytes divided by the bytes of a frame and by the rate give seconds, so the sounds can be
        // compared without knowing the rate or format they were built with.
        seconds.append(double(wav.size() - 68) / frameBytes / u32At(wav, 24));
    }
    // Sorting by length leaves open which of the two containers comes first in the bank.
    std::sort(seconds.begin(), seconds.end());
    EXPECT_NEAR(seconds[0], 0.1, 0.02);
    EXPECT_NEAR(seconds[1], 1.0, 0.05);

    {
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.repackBanksInFolder(banks.path()), ZEVO_OK);
    }
    for (const char* target : { "PCM", "Desktop", "Mobile" }) {
        SCOPED_TRACE(target);
        const QByteArray repacked = fileBytes(banks.filePath(QStringLiteral("%1/SFX.bank").arg(QLatin1String(target))));
        ASSERT_GT(repacked.size(), 12);
        EXPECT_EQ(u32At(repacked, 4), quint32(repacked.size() - 8));
        const int sndh = repacked.indexOf("SNDH");
        ASSERT_GT(sndh, 0);
        // A two-entry table: its control value, the item size, then offset and length per container.
        EXPECT_EQ(quint16(u32At(repacked, sndh + 8)), 5);
        // Two entries give the control value 2 << 1 | 1 = 5, which fits in two bytes. The item
        // size is therefore at 10 from the start of the table chunk, and the entries are at 12 and
        // 20.
        EXPECT_EQ(quint16(u32At(repacked, sndh + 10)), 8);
        int snd = sndh;
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            // Each search starts behind the id found last, beginning at the table, so the second
            // round finds the second chunk. Every chunk has padding of its own, which is why its
            // start is worked out from its own size and length.
            snd = repacked.indexOf("SND ", snd + 4);
            ASSERT_GT(snd, sndh);
            const quint32 offset = u32At(repacked, sndh + 12 + 8 * k);
            const quint32 length = u32At(repacked, sndh + 16 + 8 * k);
            EXPECT_EQ(offset % 32, 0u);
            EXPECT_EQ(offset, quint32(snd + 8 + (u32At(repacked, snd + 4) - length)));
            EXPECT_EQ(repacked.mid(int(offset), 4), QByteArray("VQZ5"));
        }
        EXPECT_EQ(repacked.indexOf("SND ", snd + 4), -1);
    }
}

TEST_F(BankWriteVQZAudioContainerTest, AFractionalRateIsWrittenAsItsWholeHertz)
{
    const QString a = source("a", 4800, 7);
    const QByteArray path = a.toUtf8();
    const char* pointer = path.constData();
    VQZBANK_SUBSOUND_DESC description {};
    description.sourcePaths = &pointer;
    description.sourceCount = 1;
    // Built here rather than through addContainer, which leaves the target rate at its default.
    description.targetRate = 44100.7f;
    const QString built = base.filePath(QStringLiteral("built.vqz"));
    ASSERT_EQ(VQZBank_Build(&description, 1, VQZBANK_FORMAT_PCM, 0, 100, nullptr, built.toUtf8().constData()), 0);
    const QByteArray container = fileBytes(built);
    ASSERT_FALSE(container.isEmpty());
    const unsigned int offset = unsigned(bank.size());
    bank.append(container);
    ASSERT_EQ(extract(0, offset, unsigned(container.size())), ZEVO_OK);
    ASSERT_EQ(list(0), QStringList { QStringLiteral("audio/a.wav") });
    const QByteArray wav = fileBytes(base.filePath(QStringLiteral("out/audio/a.wav")));
    ASSERT_GT(wav.size(), 68);
    // The fraction is cut off, not rounded: 44100.7 gives 44100 and not 44101.
    EXPECT_EQ(u32At(wav, 24), 44100u);
    // Resampled from 48 kHz: about 0.1 s at the new rate.
    EXPECT_NEAR(double(wav.size() - 68) / 2, 4410.0, 300.0);
}

TEST_F(BankWriteVQZAudioContainerTest, AnExtractionOverAnEarlierOneLeavesOnlyTheNewBytes)
{
    const QString a = source("a", 1000, 7);
    const QString c = source("c", 500, 13);
    unsigned int offset = 0;
    unsigned int length = 0;
    addContainer({ a, c }, 0, &offset, &length);
    ASSERT_EQ(extract(0, offset, length), ZEVO_OK);
    const QString listPath = base.filePath(QStringLiteral("out/Test.bank.0.txt"));
    const QString aPath = base.filePath(QStringLiteral("out/audio/a.wav"));
    const QString cPath = base.filePath(QStringLiteral("out/audio/c.wav"));
    const QByteArray list = fileBytes(listPath);
    const QByteArray aWav = fileBytes(aPath);
    const QByteArray cWav = fileBytes(cPath);
    ASSERT_EQ(list, QByteArray("audio/a.wav\naudio/c.wav\n"));
    ASSERT_GT(aWav.size(), 68);
    ASSERT_GT(cWav.size(), 68);
    // Earlier files of other lengths under the same names: longer, shorter, and the same length
    // with other bytes.
    ASSERT_TRUE(writeText(listPath, list + QByteArray(5000, 'x') + "\naudio/old.wav\n"));
    ASSERT_TRUE(writeText(aPath, QByteArray(aWav.size() * 3, '\x55')));
    ASSERT_TRUE(writeText(cPath, QByteArray(cWav.size(), '\x66')));
    // Both have to be reset for the second run to count as a new extraction. Otherwise "a" and "c"
    // would be taken, the files would be named a_00002 and c_00003, and the earlier ones wouldn't
    // be touched.
    counter = 0;
    written.clear();
    ASSERT_EQ(extract(0, offset, length), ZEVO_OK);
    EXPECT_EQ(fileBytes(listPath), list);
    EXPECT_EQ(fileBytes(aPath), aWav);
    EXPECT_EQ(fileBytes(cPath), cWav);
    // The shorter case: ten bytes are less than a header, so the file has to grow back to its full
    // length.
    ASSERT_TRUE(writeText(aPath, QByteArray(10, '\x55')));
    counter = 0;
    written.clear();
    ASSERT_EQ(extract(0, offset, length), ZEVO_OK);
    EXPECT_EQ(fileBytes(aPath), aWav);
}

TEST_F(BankWriteVQZAudioContainerTest, AFileThatCannotBeWrittenEndsTheListAndTheCountBeforeIt)
{
    QStringList sources;
    // Two-digit names and a different step for each source, so both the order of the files and
    // their content can be checked.
    for (int k = 0; k < 12; ++k)
        sources.append(source(qPrintable(QStringLiteral("s%1").arg(k, 2, 10, QLatin1Char('0'))), 300, 3 + k));
    unsigned int offset = 0;
    unsigned int length = 0;
    addContainer(sources, 0, &offset, &length);
    // A folder where the fourth file would go.
    ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("out/audio/s03.wav")));
    // Starting at 100 shows that the count is added to rather than set: three files written before
    // the failure make 103. The names are unaffected, since each sub-sound has one of its own that
    // is free.
    counter = 100;
    EXPECT_EQ(extract(0, offset, length), ZEVO_ERR_FILE_BAD);
    EXPECT_EQ(counter, 103);
    // The list ends with the last file that was completed; neither the fourth nor any of the eight
    // after it appears, although the container holds twelve.
    EXPECT_EQ(list(0), QStringList({ QStringLiteral("audio/s00.wav"), QStringLiteral("audio/s01.wav"),
                           QStringLiteral("audio/s02.wav") }));
    EXPECT_EQ(written, BankWrittenNames({ "s00", "s01", "s02" }));
    for (int k = 0; k < 3; ++k) {
        const QByteArray wav = fileBytes(base.filePath(QStringLiteral("out/audio/s%1.wav").arg(k, 2, 10, QLatin1Char('0'))));
        // The files written before the failure are complete and stay in place.
        EXPECT_EQ(wav.mid(68), fileBytes(sources[k]).mid(44)) << k;
    }
}
