// The build page of the preferences, driven through keys, clicks and its context menu: the output
// folder, the file-name box, the platform list and the selected platform's details, each change one
// undo step with its text.
#include "BuildSettingsWidget.h"

#include "AssetTestSupport.h"
#include "Controls/NumberBoxGraphicsWidget.h"
#include "Controls/PropertyAccessorPopupLineEdit.h"
#include "Deck/DeckControls.h"
#include "EncodingSettingWidget.h"
#include "Model/EncodingSetting.h"
#include "PropertyAccessor.h"
#include "typed_notation.h"
#include "Controls/PathLineEdit.h"
#include "Model/NewObject.h"
#include "Model/Platform.h"
#include "PlatformsEditor.h"
#include "UndoStack.h"
#include "AudioBin/AudioBinSettings.h"
#include "Workspace/PreferencesDialog.h"
#include "Workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGraphicsView>
#include <QInputMethodEvent>
#include <QPointer>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QRadioButton>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Collects the status tips a widget is sent.
class StatusTips : public QObject
{
public:
    // Returning false lets the watched widget still handle the event itself, so watching changes
    // nothing in its behaviour.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::StatusTip)
            tips.append(static_cast<QStatusTipEvent*>(event)->tip());
        return false;
    }
    // The texts in order of arrival. They pile up until the user of the filter clears them.
    QStringList tips;
};

// Each test starts with a shown page built on the project's workspace, with desktop as that
// workspace's first platform. The list and the details editor are reached through the page, so a
// test drives the same widgets a user would and then checks the model objects behind them.
class BuildSettingsWidgetTest : public AssetProjectTest
{
protected:
    void SetUp() override
    {
        AssetProjectTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function. Without this check the
        // lines below would run on a project that may not have been made.
        ASSERT_FALSE(HasFatalFailure());
        workspace = project->workspace();
        // value(0) gives null for an empty list and the cast gives null for another type, so the
        // assertion below covers both cases.
        desktop = qobject_cast<Platform*>(workspace->platforms().value(0));
        ASSERT_NE(desktop, nullptr);
        page = std::make_unique<BuildSettingsWidget>(workspace);
        page->resize(700, 420);
        page->show();
        // Keyboard focus needs an active window. The tests read hasFocus and
        // QApplication::focusWidget, which depend on it.
        QApplication::setActiveWindow(page.get());
        list = page->platformsEditor()->listView();
    }
    void TearDown() override
    {
        // The page was built on the project's workspace, so it goes before the base fixture tears
        // down. The list pointer belongs to the page and dangles from here on.
        page.reset();
        AssetProjectTest::TearDown();
    }

    QString undoText() const { return project->undoStack()->undoText(); }
    // The display texts in row order, read from whatever model the view holds at the time of the
    // call.
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            texts.append(list->model()->index(row, 0).data().toString());
        return texts;
    }

    // Replaces the whole text and commits it. Typing "Banks" over "Old" selects all, deletes to an
    // empty box, types five characters and presses Return. The characters go in as single key
    // clicks, so a check made while typing sees each one.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Opens the list's context menu at `position` of its viewport; `use` gets the menu while it shows
    // and closes or triggers it.
    void contextMenu(const QPoint& position, const std::function<void(QMenu*)>& use)
    {
        // Tells a menu that opened and was handled from one that did not; it is set only after the
        // popup has been found.
        bool used = false;
        // The menu runs its own event loop inside the sendEvent below, which returns only once the
        // menu has closed. The timer has to be queued beforehand, because it fires within that
        // loop. Capturing the locals by reference works because this function is still on the
        // stack then.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A fatal assertion here returns from the lambda alone. The flag then stays false and
            // the check at the end fails as well.
            ASSERT_NE(menu, nullptr);
            used = true;
            use(menu);
            // If the callback left the menu open, its loop would keep running and sendEvent would
            // not come back.
            if (menu->isVisible())
                menu->close();
        });
        // The event goes to the viewport, as a real right click would, and the scroll area passes
        // it on. It carries the viewport position, which decides the row, and the global one,
        // which places the menu.
        QContextMenuEvent event(QContextMenuEvent::Mouse, position, list->viewport()->mapToGlobal(position));
        QApplication::sendEvent(list->viewport(), &event);
        EXPECT_TRUE(used);
    }

    // Compares the full text exactly and does not look into submenus. Null means there is no such
    // action, which callers assert before use.
    static QAction* actionNamed(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    Workspace* workspace = nullptr;
    Platform* desktop = nullptr;
    std::unique_ptr<BuildSettingsWidget> page;
    QListView* list = nullptr;
};

} // namespace

// Both settings are changed through their widgets and read back from the workspace, so the test
// covers the way from control to model.
TEST_F(BuildSettingsWidgetTest, TheOutputFolderAndFileNameBoxAreUndoSteps)
{
    type(page->outputDirectoryField()->lineEdit(), QStringLiteral("Banks"));
    EXPECT_EQ(workspace->builtBanksOutputDirectory(), QStringLiteral("Banks"));
    EXPECT_EQ(undoText(), QStringLiteral("Set Build Output Directory"));
    QCheckBox* box = page->includeFileNamesBox();
    ASSERT_TRUE(box->isChecked());
    // A check box reacts on its indicator and label, not over its full width. A click near the
    // left edge hits it even when the layout has stretched the box.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_FALSE(workspace->builtBanksIncludeFileNames());
    EXPECT_EQ(undoText(), QStringLiteral("Set Include Audio File Names in Banks"));
    // One undo takes back the check box alone, as the folder was a step of its own.
    project->undoStack()->undo();
    EXPECT_TRUE(workspace->builtBanksIncludeFileNames());
}

TEST_F(BuildSettingsWidgetTest, LeavingTheOutputFolderAsItWasWritesNothing)
{
    // Return in, and Tab out of, the empty output folder box change nothing: no undo step, no modified
    // project, no empty setting written.
    ASSERT_TRUE(workspace->builtBanksOutputDirectory().isEmpty());
    ASSERT_FALSE(project->hasUnsavedChanges());
    // The later checks compare with this count, so steps already on the stack do not matter.
    const int steps = project->undoStack()->count();
    QLineEdit* edit = page->outputDirectoryField()->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    // Return and loss of focus are two separate ways for a line edit to finish editing, so both
    // are tried.
    QTest::keyClick(edit, Qt::Key_Tab);
    // Proves that Tab really moved the focus; otherwise the leaving case would not have been
    // exercised.
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(project->undoStack()->count(), steps);
    EXPECT_FALSE(project->hasUnsavedChanges());
    // Likewise the platform's subdirectory box.
    QLineEdit* subDirectory = page->platformsEditor()->detailsEditor()->subDirectoryEdit();
    ASSERT_NE(subDirectory, nullptr);
    ASSERT_FALSE(subDirectory->text().isEmpty());
    subDirectory->setFocus();
    QTest::keyClick(subDirectory, Qt::Key_Return);
    QTest::keyClick(subDirectory, Qt::Key_Tab);
    EXPECT_EQ(project->undoStack()->count(), steps);
    EXPECT_FALSE(project->hasUnsavedChanges());
    // A folder typed in, then the box left again as it is, makes one step only.
    type(edit, QStringLiteral("Banks"));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    // Typing five letters, Return, and leaving the box add one step together.
    EXPECT_EQ(project->undoStack()->count(), steps + 1);
}

TEST_F(BuildSettingsWidgetTest, TheContextMenuAddsAndRemovesPlatforms)
{
    EXPECT_EQ(rows(), QStringList { QStringLiteral("Desktop") });
    // Over empty space only "Add Platform", with one action per hardware type.
    QStringList offered;
    // Five pixels above the bottom edge lies below the single row, so the click hits no item.
    contextMenu(QPoint(5, list->viewport()->height() - 5), [&](QMenu* menu) {
        for (QAction* action : menu->actions())
            offered.append(action->text());
        QAction* add = actionNamed(menu, QStringLiteral("Add Platform"));
        ASSERT_NE(add, nullptr);
        ASSERT_NE(add->menu(), nullptr);
        EXPECT_EQ(add->menu()->actions().size(), Platform::hardwareTypeNames().size());
        QAction* second = actionNamed(add->menu(), QStringLiteral("Desktop"));
        ASSERT_NE(second, nullptr);
        // The menu is closed before the action is triggered, so the command does not run under an
        // open popup. The action is still valid, as the menu's loop has not returned yet.
        menu->close();
        second->trigger();
    });
    EXPECT_EQ(offered, QStringList { QStringLiteral("Add Platform") });
    EXPECT_EQ(undoText(), QStringLiteral("Add Platform"));
    ASSERT_EQ(workspace->platforms().size(), 2);
    // The new platform is found through the details editor, which also shows that adding a
    // platform selects it.
    Platform* added = page->platformsEditor()->detailsEditor()->platform();
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added, desktop);
    EXPECT_EQ(added->name(), QStringLiteral("Desktop 2"));
    EXPECT_EQ(added->subDirectory(), QStringLiteral("Desktop 2"));
    // The hardware type stands in brackets where the name differs from it: "Desktop" stays bare,
    // "Desktop 2" gets "(Desktop)".
    EXPECT_EQ(rows(), QStringList({ QStringLiteral("Desktop"), QStringLiteral("Desktop 2 (Desktop)") }));
    EXPECT_EQ(list->currentIndex().row(), 1);

    // Over a row "Remove Platform" too; No keeps the platform, Yes removes it.
    const QPoint onRow = list->visualRect(list->model()->index(1, 0)).center();
    // No has to come first. It leaves the row where it is, so the same point hits it again for
    // Yes.
    for (const QMessageBox::StandardButton answer : { QMessageBox::No, QMessageBox::Yes }) {
        // Has to exist before the menu opens, because the question comes up while contextMenu is
        // still running.
        QuestionAnswer answering(QStringLiteral("Are you sure you want to remove the selected platform?"), answer);
        contextMenu(onRow, [&](QMenu* menu) {
            QAction* remove = actionNamed(menu, QStringLiteral("Remove Platform"));
            ASSERT_NE(remove, nullptr);
            menu->close();
            remove->trigger();
        });
        EXPECT_EQ(answering.texts.size(), 1);
    }
    EXPECT_EQ(undoText(), QStringLiteral("Remove Platform"));
    EXPECT_EQ(workspace->platforms().size(), 1);
    EXPECT_EQ(rows(), QStringList { QStringLiteral("Desktop") });
}

TEST_F(BuildSettingsWidgetTest, AnInPlaceRenameKeepsItsRow)
{
    desktop->setName(QStringLiteral("B Main"));
    ManagedObjectPtr made = createNewObject(workspace, QStringLiteral("Platform"));
    Platform* mobile = qobject_cast<Platform*>(made.data());
    ASSERT_NE(mobile, nullptr);
    mobile->initializeForHardwareType(Platform::Mobile);
    // The list follows the names the platforms had when they were added.
    PlatformsModel model(workspace);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.platformAt(model.index(0, 0)), desktop);
    // The local model is destroyed before the page. A Qt view lets go of a model that is
    // destroyed, so this order is allowed.
    list->setModel(&model);
    list->setCurrentIndex(model.index(0, 0));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    // F2 opens the row's editor and gives it the focus, which is how the test gets hold of it.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Z Main"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(desktop->name(), QStringLiteral("Z Main"));
    // The row must hold although "Z Main" begins with the last letter of the alphabet. The text of
    // the row does change, and the lookup from platform to row still agrees.
    EXPECT_EQ(model.platformAt(model.index(0, 0)), desktop);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Z Main (Desktop)"));
    EXPECT_EQ(model.indexForPlatform(mobile).row(), 1);
}

TEST_F(BuildSettingsWidgetTest, TheSubDirectoryIsValidatedAndTheSpeakerButtonsSetTheMode)
{
    list->setCurrentIndex(list->model()->index(0, 0));
    PlatformDetailsEditor* details = page->platformsEditor()->detailsEditor();
    ASSERT_EQ(details->platform(), desktop);
    QLineEdit* edit = details->subDirectoryEdit();
    ASSERT_NE(edit, nullptr);
    StatusTips statusTips;
    // Qt drops an event filter that is destroyed, so this local may go before the edit does.
    edit->installEventFilter(&statusTips);
    const QString stored = desktop->subDirectory();
    const struct
    {
        const char* text;
        bool accepted;
        const char* tip; // the message shown, or none
    } cases[] = {
        { "banks/pc", true, nullptr },
        { " pc", false, "Leading whitespace is not permitted" },
        { "pc ", false, nullptr },
        { "pc?", false, "The following characters are not permitted: < > : \" | ? *" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Without clearing, a message from an earlier case could satisfy a later one.
        statusTips.tips.clear();
        // A refused text has to leave this value in place. "banks/pc" is taken first, so the three
        // refused cases after it each start and end with "banks/pc".
        const QString before = desktop->subDirectory();
        type(edit, QString::fromUtf8(c.text));
        EXPECT_EQ(desktop->subDirectory(), c.accepted ? QString::fromUtf8(c.text) : before);
        // The box shows the stored value again after a refusal; the rejected text does not stay in
        // it.
        EXPECT_EQ(edit->text(), desktop->subDirectory());
        if (c.tip) {
            EXPECT_TRUE(statusTips.tips.contains(QString::fromUtf8(c.tip))) << statusTips.tips.join(QLatin1Char('|')).toStdString();
        }
    }
    EXPECT_NE(stored, desktop->subDirectory());
    EXPECT_EQ(undoText(), QStringLiteral("Set Platform Subdirectory"));

    // A mode no button stands for shows none checked until one is pressed.
    desktop->setPropertyValue("speakerFormat", 0);
    // Selecting the row that is already current signals no change. Clearing the selection first
    // makes the details editor load the platform anew, with the mode just set.
    list->setCurrentIndex(QModelIndex());
    EXPECT_EQ(details->platform(), nullptr);
    list->setCurrentIndex(list->model()->index(0, 0));
    QList<QRadioButton*> buttons = details->findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 3);
    for (QRadioButton* button : buttons)
        EXPECT_FALSE(button->isChecked()) << button->text().toStdString();
    // The lookup goes by object name, so the button needs this name as well as its label.
    QRadioButton* surround = details->findChild<QRadioButton*>(QStringLiteral("5.1 Surround"));
    ASSERT_NE(surround, nullptr);
    QTest::mouseClick(surround, Qt::LeftButton, {}, QPoint(5, surround->height() / 2));
    EXPECT_EQ(desktop->speakerFormat(), 6);
    EXPECT_EQ(undoText(), QStringLiteral("Set Speaker Mode"));
}

TEST_F(BuildSettingsWidgetTest, TwoPlatformsOfOneNameBothShowOrderedByTheirIdsAndEachOnce)
{
    ManagedObjectPtr made = createNewObject(workspace, QStringLiteral("Platform"));
    Platform* other = qobject_cast<Platform*>(made.data());
    ASSERT_NE(other, nullptr);
    other->initializeForHardwareType(Platform::Desktop);
    other->setName(desktop->name());
    // Makes sure the second platform really got the taken name and was not given a numbered one,
    // since the ordering by id shows only between equal names.
    ASSERT_EQ(other->name(), desktop->name());
    // Without a workspace the model starts empty and holds just what is added here.
    PlatformsModel model(nullptr);
    model.addPlatform(desktop);
    model.addPlatform(other);
    // The repeated add must not make a third row.
    model.addPlatform(other);
    ASSERT_EQ(model.rowCount(), 2);
    // The ids are not known beforehand, so the expected order is worked out from their texts. If
    // the other platform's id is smaller, it must come first although it was added second.
    const bool desktopFirst = desktop->id().toString() < other->id().toString();
    EXPECT_EQ(model.platformAt(model.index(0, 0)), desktopFirst ? desktop : other);
    EXPECT_EQ(model.platformAt(model.index(1, 0)), desktopFirst ? other : desktop);
}

TEST_F(BuildSettingsWidgetTest, ThePreferencesDialogHostsTheAssetsAndBuildPages)
{
    PreferencesDialog dialog(project.get());
    QTabWidget* pages = dialog.pages();
    QStringList titles;
    for (int k = 0; k < pages->count(); ++k)
        titles.append(pages->tabText(k));
    const int assets = titles.indexOf(QStringLiteral("Assets"));
    const int build = titles.indexOf(QStringLiteral("Build"));
    // indexOf gives -1 for a missing title, and the test stops here before using that as a page
    // index.
    ASSERT_GE(assets, 0);
    ASSERT_GE(build, 0);
    EXPECT_NE(qobject_cast<AudioBinSettings*>(pages->widget(assets)), nullptr);
    EXPECT_NE(qobject_cast<BuildSettingsWidget*>(pages->widget(build)), nullptr);
}

namespace {

// The notations a designer types numbers in: the locale's name and whether its decimal separator
// is a comma.
const struct
{
    const char* name;
    bool decimalComma;
} kNotationLocales[] = { { "C", false }, { "de_DE.UTF-8", true }, { "ja_JP.UTF-8", false } };

// Types into a number box as a designer does: a double click opens its editor, the text replaces
// what it shows, Return confirms. Whether the editor closed (taken); the reason shown when not.
bool typeIntoNumberBox(NumberBoxGraphicsWidget* box, const QString& typed, QString* reason)
{
    QGraphicsView* view = box->scene()->views().constFirst();
    // From the box's own coordinates to the scene's, then to the viewport's, where the mouse event
    // is delivered.
    const QPoint at = view->mapFromScene(box->mapToScene(box->contentsRect().center()));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    // A guarded pointer, because the editor may delete itself once it closes; it then reads as
    // null.
    QPointer<PropertyAccessorPopupLineEdit> editor = box->editor();
    if (!editor) {
        ADD_FAILURE() << "no editor opened";
        return false;
    }
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : typed) {
        // Characters below 0x7f go in as key clicks. A full-width "4" has the code 0xFF14 and
        // takes the other branch.
        if (c.unicode() < 0x7f) {
            QTest::keyClick(editor, c.toLatin1());
        } else {
            // What no key makes (full-width forms) comes as an input method's committed text.
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(editor, &commit);
        }
    }
    QTest::keyClick(editor, Qt::Key_Return);
    // An editor still visible after Return has refused the text, and its tool tip carries the
    // reason. One that is hidden or gone has taken it.
    if (editor && editor->isVisible()) {
        *reason = editor->toolTip();
        QTest::keyClick(editor, Qt::Key_Escape);
        // Runs the event loop until the refused editor is really deleted, so the next double click
        // starts with a new one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 5000));
        return false;
    }
    return true;
}

} // namespace

// A platform's sample rate, shown in kHz, reads a bare number typed there in kHz, in the user's
// notation, and refuses visibly what it cannot take, a rate below its floor included.
TEST_F(BuildSettingsWidgetTest, ThePlatformSampleRateReadsABareNumberInTheUnitItShows)
{
    EncodingSetting* setting = desktop->defaultEncodingSetting();
    ASSERT_NE(setting, nullptr);
    setting->setEncodingFormat(EncodingSetting::PCM);
    setting->setSampleRate(48000);
    list->setCurrentIndex(list->model()->index(0, 0));
    auto* strip = page->platformsEditor()->detailsEditor()->findChild<EncodingSettingWidget*>();
    ASSERT_NE(strip, nullptr);
    // The double click is aimed through the view's coordinates, which needs the strip to be on
    // screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }, 5000));
    NumberBoxGraphicsWidget* box = strip->valueControl()->numberBox();
    ASSERT_NE(box->propertyAccessor(), nullptr);
    // Confirms that the number box edits the sample rate here, before text is typed into it.
    ASSERT_EQ(box->propertyAccessor()->propertyName(), QByteArray("sampleRate"));
    EXPECT_TRUE(box->text().endsWith(QStringLiteral(" kHz"))) << box->text().toStdString();
    const struct
    {
        const char* typed; // points, read as the user's decimal separator where it is a comma
        int rate;          // 0: refused
    } cases[] = {
        { "44.1", 44100 }, { "48", 48000 }, { "22.05 kHz", 22050 }, { "32000 Hz", 32000 }, { "16 khz", 16000 },
        { "1 Hz", 0 }, { "0.5", 0 }, { "500", 0 }, { "nan", 0 }, { "inf", 0 }, { "1e400", 0 }, { "fast", 0 },
    };
    for (const auto& locale : kNotationLocales) {
        SCOPED_TRACE(locale.name);
        const typed_notation::LocaleScope scope(locale.name);
        for (const auto& c : cases) {
            for (const bool wide : { false, true }) {
                QString typed = QString::fromLatin1(c.typed);
                // The separator is changed before widening, so the full-width form carries the
                // comma too: "44.1" becomes "44,1" and then its wide counterpart.
                if (locale.decimalComma)
                    typed.replace(QLatin1Char('.'), QLatin1Char(','));
                if (wide)
                    typed = typed_notation::fullWidth(typed);
                SCOPED_TRACE(typed.toStdString());
                // Every attempt starts from 48000, which is also what a refusal must leave behind.
                // For "48" the rate is equal before and after, so there it is the returned flag
                // that shows acceptance.
                setting->setSampleRate(48000);
                QString reason;
                const bool taken = typeIntoNumberBox(box, typed, &reason);
                EXPECT_EQ(taken, c.rate != 0) << reason.toStdString();
                EXPECT_EQ(setting->sampleRate(), c.rate ? c.rate : 48000);
                if (!taken) {
                    // The reason must quote the text just as it was typed, comma and full-width
                    // characters included.
                    EXPECT_TRUE(reason.contains(typed)) << reason.toStdString();
                }
            }
        }
    }
}
