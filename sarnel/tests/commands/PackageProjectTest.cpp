/*
 * Drives the packaging dialog as a user would and compares the zip it writes with the saved
 * project on disk. The fixture saves a small project into a temporary folder; a test then opens
 * the dialog, types an output path, ticks options and clicks the package button. Message boxes are
 * answered by an interceptor that also records their titles and texts, so it has to exist before
 * the click that raises them. Packaging runs inside that click, which is why results are checked
 * straight after it. The limits on entry sizes, counts and paths are also tested directly, without
 * a dialog.
 */
#include "CommandsTestSupport.h"

#include "ApplicationStyle.h"
#include "Commands/PackageProject.h"
#include "Controls/PathLineEdit.h"
#include "FileSystem.h"
#include "Model/Bank.h"
#include "Model/MasterBankFolder.h"
#include "Model/Platform.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QtGui/private/qzipreader_p.h>

#include <algorithm>

namespace zevo_test_paths {
// The extern is needed because a const at namespace scope is otherwise private to its own source
// file.
extern const char SCREENSHOT_FOLDER[];
}

// Each test gets its own fixture, and with it a newly saved project in its own temporary folder.
class PackageProjectTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // A fatal assertion in the base SetUp() returns from that function alone, so the failure
        // has to be checked here before its objects are used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(saved.isValid());
        Folder* ambience = newFolder(QStringLiteral("Ambience"), masterEvents());
        newEvent(QStringLiteral("Wind"), ambience);
        newEvent(QStringLiteral("Rain"), ambience);
        // One file sits in a subfolder and one at the top, so the archive paths show whether
        // folders are kept.
        for (const char* path : { "Weather/wind.wav", "rain.wav" }) {
            ASSERT_TRUE(writeFile(QString::fromLatin1(path)));
            ASSERT_NE(audioFile(QString::fromLatin1(path)), nullptr);
        }
        // Saving comes last, so the folder, events and assets above are all on disk when a test
        // starts and the project has no unsaved changes.
        ASSERT_TRUE(project->saveAs(projectFile()));
    }

    QString projectFile() const { return QDir(saved.path()).filePath(QStringLiteral("Weather.kavro")); }
    // The "Out" folder doesn't exist yet; tests that expect a package create it with mkpath()
    // first.
    QString output() const { return QDir(saved.path()).filePath(QStringLiteral("Out/Weather.zip")); }

    // The files of the project's object-file folders, relative to the project, sorted, then the
    // project file: what every package starts with.
    QStringList projectEntries() const
    {
        // The directory iterator promises no order, so the object files are sorted; the project
        // file is added after the sort because it follows them in the archive whatever its name.
        QStringList files;
        QDirIterator it(saved.path(), QDir::Files, QDirIterator::Subdirectories);
        const QDir base(saved.path());
        while (it.hasNext()) {
            const QString relative = base.relativeFilePath(it.next());
            if (relative.startsWith(QLatin1String("Metadata/")))
                files << relative;
        }
        files.sort();
        files << QStringLiteral("Weather.kavro");
        return files;
    }

    // Names come back in the archive's own order and aren't sorted here, so comparing lists also
    // checks the order of writing. An archive that can't be opened gives an empty list.
    static QStringList archiveEntries(const QString& path)
    {
        QZipReader reader(path);
        QStringList names;
        for (const QZipReader::FileInfo& info : reader.fileInfoList())
            names << info.filePath;
        return names;
    }

    // Types the path into the dialog's field and leaves it, as the user does.
    static void enterPath(PackageProjectDialog& dialog, const QString& path)
    {
        // Selecting and deleting first keeps the new path from being added to the default one. An
        // empty path types nothing and leaves the field blank, and Return commits the entry.
        QLineEdit* field = dialog.optionsPage()->pathField()->lineEdit();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, path);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Clicks the check box on its box, as the user does.
    static void click(QCheckBox* box)
    {
        // A check box reacts only on its indicator and label. If the layout stretches it, the
        // middle may be dead space, so the click goes 8 pixels from the left edge at half height.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    }

    // A second platform beside the new project's Desktop.
    void addMobilePlatform()
    {
        // The assertion inside the lambda returns from the lambda alone, so callers that depend on
        // the platform check the platform count themselves.
        edit([&] {
            ManagedObjectPtr made = createNewObject(workspace(), QStringLiteral("Platform"));
            held.append(made);
            auto* mobile = qobject_cast<Platform*>(made.data());
            ASSERT_NE(mobile, nullptr);
            mobile->initializeForHardwareType(Platform::Mobile);
            // The platform is linked only if it isn't in the list already, which avoids a
            // duplicate entry.
            if (!workspace()->platforms().contains(mobile))
                workspace()->addRelationshipDestination("platforms", mobile);
        });
    }

    QStringList masterBankFileNames() const
    {
        // A set has no useful order, so taking its first element relies on the project having one
        // master bank. With no bank the list is empty, and masterBankFileName() then gives an
        // empty string.
        const QSet<ManagedObject*> banks
            = project->model()->entity(QStringLiteral("MasterBank"))->instances(false);
        return banks.isEmpty() ? QStringList() : qobject_cast<Bank*>(*banks.begin())->builtFileNames();
    }
    QString masterBankFileName() const { return masterBankFileNames().value(0); }

    QTemporaryDir saved;
};

TEST_F(PackageProjectTest, TheProjectFilesThenTheAssetsAreWrittenInArchivePathOrder)
{
    PackageProjectDialog dialog({ workspace() });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Package Project");
    // Before anything is typed, the dialog proposes "Package.zip" beside the project file.
    EXPECT_EQ(dialog.optionsPage()->packagePath(),
        QDir(saved.path()).absoluteFilePath(QStringLiteral("Package.zip")));
    EXPECT_TRUE(dialog.optionsPage()->profilerSessions()->isVisible());
    EXPECT_FALSE(dialog.optionsPage()->banks()->isChecked());
    // One platform: no choice of platforms.
    EXPECT_FALSE(dialog.optionsPage()->platforms()->isVisible());
    click(dialog.optionsPage()->audioAssets());
    ASSERT_TRUE(dialog.optionsPage()->audioAssets()->isChecked());
    QDir().mkpath(QFileInfo(output()).absolutePath());
    enterPath(dialog, output());
    EXPECT_EQ(dialog.optionsPage()->packagePath(), output());

    // The answer is No to the one question expected, the completion message; an error or a replace
    // question would show up as another title.
    AnsweringInterceptor answer(QMessageBox::No);
    QTest::mouseClick(dialog.packageButton(), Qt::LeftButton);
    EXPECT_EQ(answer.titles, QStringList({ "Packaging Completed" }));
    // The two buttons trade places during packaging, so this confirms that the dialog is back in
    // its idle state.
    EXPECT_TRUE(dialog.packageButton()->isVisible());
    EXPECT_FALSE(dialog.cancelButton()->isVisible());

    QStringList expected = projectEntries();
    expected << QStringLiteral("Assets/Weather/wind.wav") << QStringLiteral("Assets/rain.wav");
    // Only the two appended assets are sorted, leaving the project files in front. Comparison is
    // by character code, so "Assets/Weather/wind.wav" precedes "Assets/rain.wav": capital W sorts
    // before small r.
    std::sort(expected.end() - 2, expected.end());
    EXPECT_EQ(archiveEntries(output()), expected);
    QZipReader reader(output());
    QFile wind(onDisk(QStringLiteral("Weather/wind.wav")));
    ASSERT_TRUE(wind.open(QIODevice::ReadOnly));
    // Matching names wouldn't reveal an empty or damaged entry, so one file's bytes are compared
    // too.
    EXPECT_EQ(reader.fileData(QStringLiteral("Assets/Weather/wind.wav")), wind.readAll());

    // The Screenshot test saves under the same name, so whichever runs later leaves its picture.
    dialog.grab().save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)
        + QStringLiteral("/package_project_dialog.png"));
}

TEST_F(PackageProjectTest, AnExistingPackageIsReplacedOnlyWhenTheUserSaysSo)
{
    QDir().mkpath(QFileInfo(output()).absolutePath());
    {
        // The inner scope closes the file, so its contents are on disk before the dialog looks at
        // the path.
        QFile old(output());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    PackageProjectDialog dialog({ workspace() });
    dialog.show();
    enterPath(dialog, output());
    {
        // This interceptor ends with its block, so the Yes below comes from the second one alone.
        AnsweringInterceptor keep(QMessageBox::No);
        QTest::mouseClick(dialog.packageButton(), Qt::LeftButton);
        ASSERT_EQ(keep.texts,
            QStringList({ QStringLiteral("The file \"%1\" already exists. Are you sure you want to "
                                         "replace it?")
                              .arg(output()) }));
        QFile untouched(output());
        ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
        // Reading the old bytes proves that the file wasn't truncated before the question was
        // asked.
        EXPECT_EQ(untouched.readAll(), "old");
    }
    AnsweringInterceptor replace(QMessageBox::Yes);
    QTest::mouseClick(dialog.packageButton(), Qt::LeftButton);
    // Two titles in this order mean the replace question came first and packaging then ran to its
    // end.
    EXPECT_EQ(replace.titles, QStringList({ "Package Project", "Packaging Completed" }));
    // No option is ticked, so the new archive holds just the project files that every package has.
    EXPECT_EQ(archiveEntries(output()), projectEntries());
}

TEST_F(PackageProjectTest, CancelStopsBeforeTheNextFileWithoutACompletionQuestion)
{
    PackageProjectDialog dialog({ workspace() });
    dialog.show();
    enterPath(dialog, output());
    QDir().mkpath(QFileInfo(output()).absolutePath());
    // The user clicks Cancel as soon as the packaging shows its progress.
    QObject::connect(dialog.progressBar(), &QProgressBar::valueChanged, &dialog, [&] {
        // The bar may also change while the dialog is idle; the Cancel button is visible only
        // during packaging.
        if (dialog.cancelButton()->isVisible())
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    });
    AnsweringInterceptor answer(QMessageBox::No);
    QTest::mouseClick(dialog.packageButton(), Qt::LeftButton);
    EXPECT_TRUE(answer.titles.isEmpty());
    // Nothing was kept from the cancelled run: either no archive exists or it has no entries.
    EXPECT_TRUE(archiveEntries(output()).isEmpty());
    EXPECT_TRUE(dialog.packageButton()->isVisible());
}

TEST_F(PackageProjectTest, AMissingBankFileStopsPackagingWithAnErrorNamingIt)
{
    PackageProjectDialog dialog({ workspace() });
    dialog.show();
    enterPath(dialog, output());
    QDir().mkpath(QFileInfo(output()).absolutePath());
    click(dialog.optionsPage()->banks());
    const QList<ManagedObject*> platforms = dialog.optionsPage()->selectedPlatforms();
    // The new project has one platform, so ticking the banks selects it without a choice by the
    // user.
    ASSERT_EQ(platforms.size(), 1);
    auto* platform = qobject_cast<Platform*>(platforms.first());
    ASSERT_NE(platform, nullptr);
    const QString bankName = masterBankFileName();
    const QString bankFile = platform->builtBanksDirectory()->absoluteFilePath(bankName);
    // Makes sure that the bank is absent; if it never existed, remove() just returns false.
    QFile::remove(bankFile);

    AnsweringInterceptor answer(QMessageBox::Ok);
    QTest::mouseClick(dialog.packageButton(), Qt::LeftButton);
    ASSERT_EQ(answer.titles, QStringList({ "Error Adding File to Package" }));
    // The message names both ends of the copy: the bank file that couldn't be read and the package
    // being written.
    EXPECT_EQ(answer.texts.first().toStdString(),
        QStringLiteral("Failed to add \"%1\" to package. Please make sure you have "
                       "permission to \"%2\".")
            .arg(bankFile, output())
            .toStdString());
    // What was written before the failure stays.
    EXPECT_EQ(archiveEntries(output()), projectEntries());

    // Once built, the bank's files go in under its platform.
    for (const QString& name : masterBankFileNames()) {
        QFile built(platform->builtBanksDirectory()->absoluteFilePath(name));
        ASSERT_TRUE(built.open(QIODevice::WriteOnly));
        built.write(name.toUtf8());
    }
    // Both interceptors are alive from here on, so the first is switched off to let the second
    // answer.
    answer.enabled = false;
    AnsweringInterceptor noReveal(QMessageBox::No);
    // The failed run left a package behind, so the replace question comes up again and needs Yes,
    // while other boxes get the default No. The error box has an answer too, so a repeated failure
    // would appear in the titles.
    noReveal.byTitle.insert(QStringLiteral("Package Project"), QMessageBox::Yes);
    noReveal.byTitle.insert(QStringLiteral("Error Adding File to Package"), QMessageBox::Ok);
    QTest::mouseClick(dialog.packageButton(), Qt::LeftButton);
    EXPECT_EQ(noReveal.titles, QStringList({ "Package Project", "Packaging Completed" }))
        << noReveal.texts.join("|").toStdString();
    QStringList banks;
    for (const QString& name : masterBankFileNames()) {
        // For a platform called Desktop and a file Master.bank, the entry is
        // "Build/Desktop/Master.bank".
        const QString entry = QStringLiteral("Build/%1/%2").arg(platform->name(), name);
        banks << entry;
        EXPECT_EQ(QZipReader(output()).fileData(entry), name.toUtf8());
    }
    banks.sort();
    // Without this check, a project with no bank files would pass the comparison below without
    // testing anything.
    ASSERT_GE(banks.size(), 1);
    EXPECT_EQ(archiveEntries(output()), projectEntries() + banks);
}

TEST_F(PackageProjectTest, UnsafeOrOversizedPackagesAreRefusedBeforeWriting)
{
    // The 64-bit type matters, since 2 * gib is 2,147,483,648, one more than a 32-bit signed
    // integer can hold.
    const qint64 gib = qint64(1) << 30;
    struct Case
    {
        const char* what;
        QList<PackageEntry> entries;
        bool refused;
    };
    QList<PackageEntry> many;
    // The loop makes 65,536 entries of one byte each, one more than a 16-bit count can express, so
    // the number of entries is the only thing wrong with this list.
    for (int i = 0; i < 65536; ++i)
        many.append({ QStringLiteral("/tmp/x"), QStringLiteral("f%1").arg(i), 1 });
    // Sizes are declared in the entries, so no huge files are needed. The pair around 2 GiB fixes
    // that limit to the byte. In the total case each entry is within its own limit, yet
    // 2,147,483,647 twice plus 3 gives 4,294,967,297, one byte over 4 GiB. The remaining cases
    // each spoil one aspect of the archive path.
    const Case cases[] = {
        { "plain", { { "/a", "Metadata/a.xml", 10 }, { "/b", "Build/Desktop/Master.bank", 20 } }, false },
        { "entry of 2 GiB", { { "/a", "a.wav", 2 * gib } }, true },
        { "just under 2 GiB", { { "/a", "a.wav", 2 * gib - 1 } }, false },
        { "over 4 GiB in all", { { "/a", "a", 2 * gib - 1 }, { "/b", "b", 2 * gib - 1 }, { "/c", "c", 3 } },
            true },
        { "65,536 entries", many, true },
        { "parent part", { { "/a", "Build/../a.bank", 1 } }, true },
        { "dot part", { { "/a", "Build/./a.bank", 1 } }, true },
        { "empty part", { { "/a", "Build//a.bank", 1 } }, true },
        { "backslash", { { "/a", "Build\\a.bank", 1 } }, true },
        { "absolute", { { "/a", "/etc/a", 1 } }, true },
        { "empty", { { "/a", "", 1 } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // packageRefusal() returns the reason as text, and an empty text means that the entries
        // are accepted.
        EXPECT_EQ(!packageRefusal(c.entries).isEmpty(), c.refused);
    }

    // A platform named by a hand-edited project file cannot lead out of the build folder.
    PackageProjectDialog dialog({ workspace() });
    dialog.show();
    enterPath(dialog, output());
    QDir().mkpath(QFileInfo(output()).absolutePath());
    click(dialog.optionsPage()->banks());
    ManagedObject* platform = dialog.optionsPage()->selectedPlatforms().value(0);
    ASSERT_NE(platform, nullptr);
    // The name changes after the box was ticked, so the entry paths must be built from the
    // platform's name at the time of the click.
    edit([&] { platform->setPropertyValue("name", QStringLiteral("..")); });
    AnsweringInterceptor answer(QMessageBox::Ok);
    QTest::mouseClick(dialog.packageButton(), Qt::LeftButton);
    // A single title, and neither the file error nor the completion message: packaging stopped at
    // the check of the entry list.
    ASSERT_EQ(answer.titles, QStringList({ "Package Project" }));
    EXPECT_TRUE(answer.texts.first().contains(QStringLiteral("\"Build/../%1\"").arg(masterBankFileName())))
        << answer.texts.first().toStdString();
    // The refusal has to come before the output is opened, or an empty archive would be left here.
    EXPECT_FALSE(QFileInfo::exists(output()));
}

TEST_F(PackageProjectTest, TheCommandRefusesUnsavedWorkAndAnEmptyPathDisablesPackaging)
{
    PackageProjectCommand command(QList<ManagedObject*> { workspace() });
    EXPECT_EQ(command.text(), "Package Project...");
    EXPECT_TRUE(command.canExecute());
    // The text and the permission depend on the selection: the events folder gets the "Package
    // Selection..." wording but can't be executed.
    EXPECT_FALSE(PackageProjectCommand(QList<ManagedObject*> { masterEvents() }).canExecute());
    EXPECT_EQ(PackageProjectCommand(QList<ManagedObject*> { masterEvents() }).text(), "Package Selection...");
    // Adding an event after the save in SetUp() is enough to mark the project as changed.
    newEvent(QStringLiteral("Unsaved"));
    ASSERT_TRUE(project->hasUnsavedChanges());
    AnsweringInterceptor answer(QMessageBox::Ok);
    command.execute();
    // The warning is the only box shown; execute() then returns without packaging.
    EXPECT_EQ(answer.titles, QStringList({ "Unsaved Project Changes" }));
    EXPECT_EQ(answer.texts,
        QStringList({ "Please save changes prior to packaging to ensure the files are up to date." }));

    // The project still has unsaved changes here and the button is enabled, so that check belongs
    // to the command and not to the dialog.
    PackageProjectDialog dialog({ workspace() });
    dialog.show();
    EXPECT_TRUE(dialog.packageButton()->isEnabled());
    enterPath(dialog, QString());
    EXPECT_FALSE(dialog.packageButton()->isEnabled());
}

TEST_F(PackageProjectTest, SeveralPlatformsOfferEachOrAll)
{
    addMobilePlatform();
    ASSERT_EQ(workspace()->platforms().size(), 2);
    PackageProjectDialog dialog({ workspace() });
    dialog.show();
    QComboBox* combo = dialog.optionsPage()->platforms();
    EXPECT_FALSE(combo->isVisible());
    click(dialog.optionsPage()->banks());
    EXPECT_TRUE(combo->isVisible());
    // Two platforms plus the "All Platforms" entry, which comes last at index 2.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(dialog.optionsPage()->selectedPlatforms(),
        QList<ManagedObject*>({ workspace()->platforms().first() }));
    EXPECT_EQ(combo->itemText(2), "All Platforms");
    combo->setCurrentIndex(2);
    EXPECT_EQ(dialog.optionsPage()->selectedPlatforms(), workspace()->platforms());
    click(dialog.optionsPage()->banks());
    // The combo box still stands on "All Platforms", but with the banks unticked no platform
    // counts as selected.
    EXPECT_TRUE(dialog.optionsPage()->selectedPlatforms().isEmpty());
}

// The dialog in the tool's look, with the assets warning and the platform choice shown.
TEST_F(PackageProjectTest, Screenshot)
{
    addMobilePlatform();
    {
        // The block destroys the dialog before the style is loaded at the end of the test.
        PackageProjectDialog dialog({ workspace() });
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        click(dialog.optionsPage()->audioAssets());
        click(dialog.optionsPage()->banks());
        // Handles the events queued by the two clicks, so the newly shown rows are laid out before
        // the picture is taken.
        QCoreApplication::processEvents();
        const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)
            + QStringLiteral("/package_project_dialog.png");
        const QImage shot = dialog.grab().toImage();
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        // Buttons and the status field take the dark theme: a pale face would leave the white
        // text unreadable.
        const auto faceLightness = [&](QWidget* widget) {
            // The picture covers the whole dialog, so the widget's corner is translated into
            // dialog coordinates.
            const QRect rect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
            qint64 sum = 0;
            // Samples one column 3 pixels in from the left, away from centred text, and skips the
            // border rows at the top and bottom.
            for (int y = rect.top() + 2; y < rect.bottom() - 1; ++y)
                sum += QColor(shot.pixel(rect.left() + 3, y)).lightness();
            // The lower bound of 1 prevents a division by zero for a widget 3 pixels high.
            return sum / std::max(1, rect.height() - 3);
        };
        // Lightness runs from 0 for black to 255 for white, so a light grey face of about 240
        // would fail clearly.
        EXPECT_LT(faceLightness(dialog.packageButton()), 100);
        EXPECT_LT(faceLightness(dialog.progressBar()), 100);
    }
    loadAppStyle();
}
