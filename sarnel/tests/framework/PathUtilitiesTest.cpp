/*
 * Path and file name helpers are run against real files, mostly in a temporary folder that each
 * test builds for itself and that is deleted when the test ends. Many tests loop over a table of
 * inputs and expected results and print the input on failure. Some create names that differ only
 * in case side by side, so they need a case-sensitive file system. Tests that would reach the
 * user's desktop redirect it first, through environment variables or a URL handler, before calling
 * the helper.
 */
#include "PathUtilities.h"
#include "MakeUniqueName.h"

#include "EnvironmentScope.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// ASSERT needs a function returning void and leaves only this helper: the calling test goes on
// after a failed open.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    // The data may stay buffered until the file closes at the end of this function, so a test sees
    // the full content only after the return.
    file.write(content);
}

} // namespace

TEST(CorrectPathCase, UsesStoredCaseForExistingPart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Symbolic links in the temporary folder's own path are resolved, so that inputs and expected
    // values start from the real path.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Projects/Demo")));
    writeFile(root + QStringLiteral("/Projects/Demo/Take.wav"), "x");

    // The part of a path that exists gets its stored case and the rest stays as given: in
    // "/projects/DEMO/new.txt" both folders are corrected and the missing file name is kept.
    // Backslashes are accepted as separators and come back as "/".
    const struct
    {
        QString input;
        QString expected;
    } cases[] = {
        { root + QStringLiteral("/PROJECTS/demo"), root + QStringLiteral("/Projects/Demo") },
        { root + QStringLiteral("/projects/DEMO/new.txt"), root + QStringLiteral("/Projects/Demo/new.txt") },
        { root + QStringLiteral("/projects/demo/take.WAV"),
            root + QStringLiteral("/Projects/Demo/Take.wav") },
        { root + QStringLiteral("/Projects/Missing/Deeper/a.txt"),
            root + QStringLiteral("/Projects/Missing/Deeper/a.txt") },
        { root + QStringLiteral("\\projects\\demo"), root + QStringLiteral("/Projects/Demo") },
        // A missing path ending with a separator is cut at its last "/", uncorrected.
        { root + QStringLiteral("/projects/gone/"), root + QStringLiteral("/projects/gone") },
        { QString(), QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(correctPathCase(c.input), c.expected) << c.input.toStdString();
}

TEST(CorrectPathCase, AmbiguousCaseKeepsGivenName)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    // With both folders present, "audio" fits two entries and neither exactly, so it is left
    // alone, while "AUDIO" is an exact match and must not turn into "Audio".
    QDir(root).mkpath(QStringLiteral("Audio"));
    QDir(root).mkpath(QStringLiteral("AUDIO"));
    EXPECT_EQ(correctPathCase(root + QStringLiteral("/audio/x.wav")), root + QStringLiteral("/audio/x.wav"));
    EXPECT_EQ(correctPathCase(root + QStringLiteral("/AUDIO")), root + QStringLiteral("/AUDIO"));
}

TEST(PathUtilities, SanitizeWildcardAndSuffix)
{
    // A backslash becomes "_", while the other forbidden characters each become "=", so the length
    // stays the same: the six characters of the next input give six "=".
    EXPECT_EQ(sanitizeFileName(QStringLiteral("a\\b:c?d")), QStringLiteral("a_b=c=d"));
    EXPECT_EQ(sanitizeFileName(QStringLiteral("\"/<>*|")), QStringLiteral("======"));

    EXPECT_TRUE(containsWildcard(QStringLiteral("{*}")));
    EXPECT_TRUE(containsWildcard(QStringLiteral("a?")));
    EXPECT_FALSE(containsWildcard(QStringLiteral("Metadata")));

    // Only the last suffix goes, and only from the file name: the dot in the folder "x.y" does not
    // count, and a lone trailing dot is removed as an empty suffix.
    const struct
    {
        const char* path;
        const char* expected;
    } suffixes[] = {
        { "C:/a/b.tar.gz", "C:/a/b.tar" },
        { "C:/a/b", "C:/a/b" },
        { "/x.y/file", "/x.y/file" },
        { "name.", "name" },
    };
    for (const auto& c : suffixes)
        EXPECT_EQ(removeFileSuffix(QString::fromLatin1(c.path)), QString::fromLatin1(c.expected)) << c.path;
}

TEST(IsPathInsideDirectory, ComparesWholeComponents)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QDir(root).mkpath(QStringLiteral("foo/bar"));
    QDir(root).mkpath(QStringLiteral("real"));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/real"), root + QStringLiteral("/link")));
    const QDir bar(root + QStringLiteral("/foo/bar"));

    // The folder itself counts as inside, files need not exist, and case is ignored. "/foo/barbaz"
    // shares the text "/foo/bar" but not the component, ".." is resolved first so
    // "bar/../escape.txt" lies in "foo", a relative path is not inside, and a link is followed to
    // its target.
    const struct
    {
        QString path;
        QDir folder;
        bool inside;
    } cases[] = {
        { root + QStringLiteral("/foo/bar/x.txt"), bar, true },
        { root + QStringLiteral("/foo/bar"), bar, true },
        { root + QStringLiteral("/foo/bar/new/deeper.txt"), bar, true },
        { root + QStringLiteral("/FOO/Bar/x.txt"), bar, true },
        { root + QStringLiteral("\\foo\\bar\\x.txt"), bar, true },
        { root + QStringLiteral("/foo/barbaz.txt"), bar, false },
        { root + QStringLiteral("/foo/barbaz/x.txt"), bar, false },
        { root + QStringLiteral("/foo/bar/../escape.txt"), bar, false },
        { root + QStringLiteral("/foo"), bar, false },
        { QStringLiteral("foo/bar/x.txt"), bar, false },
        { root + QStringLiteral("/link/x.txt"), QDir(root + QStringLiteral("/real")), true },
        { root + QStringLiteral("/x.txt"), QDir(QStringLiteral("/")), true },
    };
    // One containment test of a folder serves every path asked about it.
    const DirectoryContainment inBar(bar);
    for (const auto& c : cases) {
        EXPECT_EQ(isPathInsideDirectory(c.path, c.folder), c.inside)
            << c.path.toStdString() << " in " << c.folder.path().toStdString();
        // inBar was built for bar alone, so the rows that ask about another folder are left out.
        if (c.folder == bar) {
            EXPECT_EQ(inBar.contains(c.path), c.inside) << c.path.toStdString();
        }
    }
}

TEST(PathUtilities, TimestampedFilePathCreatesNothing)
{
    QTemporaryDir dir;
    const QString path = timestampedFilePath(QDir(dir.path()), QStringLiteral("capture.wav"));
    // The name is a four-digit year and five two-digit parts in front of the given file name. The
    // folder is escaped because its path may hold characters with a meaning in a regular
    // expression.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^%1/\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d-capture\\.wav$")
                               .arg(QRegularExpression::escape(QDir(dir.path()).absolutePath())))
            .match(path)
            .hasMatch())
        << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(EntriesMatching, ListsWhatQDirNameFiltersList)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // Of these, "*.xml" lists four visible files: a.xml, B.XML, c.user.xml and [x].xml. The suffix
    // of d.xmlx is longer, "xml" has no dot, and .hidden.xml needs QDir::Hidden.
    for (const char* name :
        { "a.xml", "B.XML", "c.user.xml", "d.xmlx", "xml", "e.txt", ".hidden.xml", "[x].xml" })
        writeFile(folder.filePath(QString::fromLatin1(name)), "x");
    for (const char* name : { "Metadata", "metadata", "Meta", ".user", "Event" })
        ASSERT_TRUE(folder.mkdir(QString::fromLatin1(name)));
    struct Case
    {
        QStringList filters;
        QDir::Filters kinds;
    };
    // In "[[]x].xml" the first three characters are a set holding only "[", so the pattern matches
    // the file named "[x].xml". An empty filter list matches every name of the asked kind.
    const QList<Case> cases {
        { { QStringLiteral("*.xml") }, QDir::Files },
        { { QStringLiteral("*.XML"), QStringLiteral("*.txt") }, QDir::Files },
        { { QStringLiteral("*.user.xml") }, QDir::Files | QDir::Hidden },
        { { QStringLiteral("*.xml") }, QDir::Files | QDir::Hidden },
        { { QStringLiteral("xml") }, QDir::Files },
        { {}, QDir::Files },
        { { QStringLiteral("Metadata") }, QDir::Dirs | QDir::Hidden },
        { { QStringLiteral(".user") }, QDir::Dirs | QDir::Hidden },
        { { QStringLiteral(".") }, QDir::Dirs | QDir::Hidden },
        { { QStringLiteral("Meta*") }, QDir::Dirs | QDir::Hidden },
        { { QStringLiteral("?vent") }, QDir::Dirs },
        { { QStringLiteral("[[]x].xml") }, QDir::Files },
        { { QStringLiteral("Missing") }, QDir::Dirs },
    };
    for (const Case& c : cases) {
        // QDir itself gives the expected list. It is unsorted and compared element by element, so
        // the helper must return the same order as well as the same names.
        const QStringList expected = folder.entryList(c.filters, c.kinds, QDir::Unsorted);
        EXPECT_EQ(entriesMatching(folder, c.filters, c.kinds), expected)
            << c.filters.join(QLatin1Char(' ')).toStdString();
    }
    // The table covers matches of both kinds, so a filter that matched nothing cannot pass unseen.
    EXPECT_EQ(entriesMatching(folder, { QStringLiteral("*.xml") }, QDir::Files).size(), 4);
    // Names without wildcards ignore case too: both "Metadata" and "metadata" are found.
    EXPECT_EQ(entriesMatching(folder, { QStringLiteral("metadata") }, QDir::Dirs).size(), 2);
}

TEST(FilesEqual, ComparesSizeAndBytes)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    const QByteArray big(5000, 'a');
    QByteArray bigChanged = big;
    // Only the last of 5000 bytes differs, so the sizes agree and the files can be told apart only
    // by reading to the very end.
    bigChanged[4999] = 'b';
    writeFile(d + QStringLiteral("/empty1"), QByteArray());
    writeFile(d + QStringLiteral("/empty2"), QByteArray());
    writeFile(d + QStringLiteral("/big1"), big);
    writeFile(d + QStringLiteral("/big2"), big);
    writeFile(d + QStringLiteral("/big3"), bigChanged);
    // The first ten bytes of the big file: the common part is equal, so the size has to decide.
    writeFile(d + QStringLiteral("/short"), big.left(10));

    // Two empty files are equal, but a missing file equals nothing, not even itself.
    const struct
    {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        { "empty1", "empty2", true },
        { "big1", "big2", true },
        { "big1", "big3", false },
        { "big1", "short", false },
        { "big1", "missing", false },
        { "missing", "missing", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            filesEqual(d + QLatin1Char('/') + QLatin1String(c.a), d + QLatin1Char('/') + QLatin1String(c.b)),
            c.equal)
            << c.a << " vs " << c.b;
    }
}

TEST(MoveToRecycleBin, TrashesReadOnlyFileAndRejectsMissingOne)
{
    QTemporaryDir dir;
    EnvironmentScope env;
    // Must come before the first call, so that the file lands in a trash below the temporary
    // folder and not in the user's own.
    env.set("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
    const QString file = dir.path() + QStringLiteral("/old.txt");
    writeFile(file, "bye");
    // The file loses its write permission. On Unix moving it depends on the permissions of its
    // folder, so this must not stop the helper.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));

    EXPECT_FALSE(moveToRecycleBin(dir.path() + QStringLiteral("/missing.txt")));
    EXPECT_TRUE(moveToRecycleBin(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    // The trash is the one below the data folder, created on demand, never one in the working directory.
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/data/Trash/files/old.txt")));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("files/old.txt"))));
}

TEST(UniqueFilePath, NumbersPastNamesOfAnySuffix)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    // These names block others whatever their case or suffix. For "Clip - Trimmed.wav" the plain
    // name and number 2 are taken, the latter in lower case, so 3 is next. "Take.txt" blocks
    // "Take.wav", and a hidden file counts as well.
    writeFile(d + QStringLiteral("/Clip - Trimmed.wav"), "x");
    writeFile(d + QStringLiteral("/clip - trimmed (2).wav"), "x");
    writeFile(d + QStringLiteral("/Take.txt"), "x");
    writeFile(d + QStringLiteral("/.hidden.wav"), "x");

    const QString pattern = QStringLiteral("%1 (%2)");
    EXPECT_EQ(uniqueFilePath(d, QStringLiteral("Clip - Trimmed.wav"), pattern),
        d + QStringLiteral("/Clip - Trimmed (3).wav"));
    EXPECT_EQ(uniqueFilePath(d, QStringLiteral("Take.wav"), pattern), d + QStringLiteral("/Take (2).wav"));
    EXPECT_EQ(uniqueFilePath(d, QStringLiteral("Free.wav"), pattern), d + QStringLiteral("/Free.wav"));
    EXPECT_EQ(
        uniqueFilePath(d, QStringLiteral(".hidden.wav"), pattern), d + QStringLiteral("/.hidden (2).wav"));
    EXPECT_EQ(uniqueFilePath(d, QStringLiteral("NoSuffix"), pattern), d + QStringLiteral("/NoSuffix."));
}

TEST(MakeUniqueName, NumbersAndLettersWithOptions)
{
    const QStringList used
        = { QStringLiteral("untitled"), QStringLiteral("Untitled (2)"), QStringLiteral("Bus A") };
    const QString pattern = QStringLiteral("%1 (%2)");
    // The plain name counts as the first, so numbering starts at 2. "untitled" takes the plain
    // name despite its case and "Untitled (2)" is used, which leaves 3.
    EXPECT_EQ(makeUniqueName(QStringLiteral("Untitled"), used, pattern), QStringLiteral("Untitled (3)"));
    EXPECT_EQ(makeUniqueName(QStringLiteral("Other"), used, pattern), QStringLiteral("Other"));
    // With number first even a free name gets a number, and counting starts at 1.
    EXPECT_EQ(makeUniqueName(QStringLiteral("Other"), used, pattern, MakeUniqueNameNumberFirst),
        QStringLiteral("Other (1)"));
    const QString letters = QStringLiteral("%1 %2");
    EXPECT_EQ(makeUniqueName(QStringLiteral("Bus"), used, letters, MakeUniqueNameAlphabetic),
        QStringLiteral("Bus"));
    // Letters follow the same rule: number first starts at A, which "Bus A" already uses, so B is
    // next. Without that option, as above, the free plain name is returned.
    EXPECT_EQ(makeUniqueName(
                  QStringLiteral("Bus"), used, letters, MakeUniqueNameAlphabetic | MakeUniqueNameNumberFirst),
        QStringLiteral("Bus B"));
    // The plain name is taken and stands for A, so the first letter tried is B.
    EXPECT_EQ(
        makeUniqueName(QStringLiteral("Bus"), { QStringLiteral("bus") }, letters, MakeUniqueNameAlphabetic),
        QStringLiteral("Bus B"));
}

namespace {

// Receives the URLs the desktop services would open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this by the name given to setUrlHandler(), so it must stay a slot
    // taking a QUrl.
    void open(const QUrl& url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

} // namespace

TEST(RevealInExplorer, WithoutFileManagerOpensTheFolder)
{
    QTemporaryDir dir;
    EnvironmentScope env;
    // No session bus: the folder is opened instead.
    env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zevo-test-bus");
    const QString folder = QDir(dir.path()).absolutePath();
    writeFile(folder + QStringLiteral("/file with blanks & marks;.wav"), "x");

    UrlRecorder recorder;
    // From here on "file" URLs go to the recorder, so no program is started on the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    revealInExplorer(folder + QStringLiteral("/file with blanks & marks;.wav"));
    // A folder is opened itself, not its parent, so both calls must yield the same URL.
    revealInExplorer(folder);
    // The handler holds for the whole process, so it is taken back before other tests run.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    // ASSERT, because the lines below index the list and would read past its end if a call had
    // opened nothing.
    ASSERT_EQ(recorder.urls.size(), 2);
    EXPECT_EQ(recorder.urls[0], QUrl::fromLocalFile(folder));
    EXPECT_EQ(recorder.urls[1], QUrl::fromLocalFile(folder));
    EXPECT_FALSE(fileManagerName().isEmpty());
}

#include "PathUtilitiesTest.moc"
