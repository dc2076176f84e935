// The parameter bar through its built menu, its dialog and its rename: new names, the entries
// per tab, adds with and without the dialog, range errors and cancels that leave no step,
// deletes, renames and the range question of an edit.
#include "EventEditorTestSupport.h"

#include "TypedNumberForms.h"

#include "Model/BuiltInParameters.h"
#include "Model/GameParameter.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include "popup_menu_choice.h"

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// The menu is built but not opened, and its entries are triggered directly. Triggering an entry
// that opens a dialog does not return until the dialog is closed, so a test queues its answer with
// answerDialog or typeIntoDialog first and calls runMenuEntry after it. In the other order the
// test would hang in the dialog.
class ParameterBarTest : public EventEditorTest
{
protected:
    GameParameter* parameter(const QString& name, double minimum = 0.0, double maximum = 10.0)
    {
        // The out variable carries the result from the edit lambda. qobject_cast gives null both
        // for a null pointer and for a parameter of another class, so one null check covers both
        // cases.
        Parameter* made = nullptr;
        edit([&] { made = event->findOrCreateBuiltInParameter(&GameParameter::staticMetaObject, name, minimum, maximum); });
        return qobject_cast<GameParameter*>(made);
    }

    ParameterBar* bar() const { return editor->parameterBar(); }

    // Lists the top level of the menu for one tab, without the entries of its submenus.
    // "Direction..." is therefore missing from these lists although runMenuEntry finds it.
    QStringList menuTexts(int tab)
    {
        // tabRect is in the tab bar's coordinates while the bar expects a point in its own, so the
        // centre is mapped first. Without that, any offset between the two widgets could pick
        // another tab.
        const QPoint at = bar()->tabBar()->mapTo(bar(), bar()->tabBar()->tabRect(tab).center());
        // The caller owns the menu; the pointer deletes it and its actions on return, so texts are
        // copied out rather than actions.
        std::unique_ptr<QMenu> menu(bar()->createContextMenu(at));
        QStringList texts;
        for (QAction* action : menu->actions()) {
            if (action->isVisible() && !action->isSeparator())
                texts << action->text();
        }
        return texts;
    }

    // Triggers the first entry with exactly this text, searching the top level first and then one
    // level of submenus. A missing entry is a test failure, so a changed label cannot pass as an
    // action that did nothing.
    void runMenuEntry(int tab, const QString& text)
    {
        const QPoint at = bar()->tabBar()->mapTo(bar(), bar()->tabBar()->tabRect(tab).center());
        std::unique_ptr<QMenu> menu(bar()->createContextMenu(at));
        // This is a copy of the menu's list, so submenu entries can be appended while the loop
        // below walks a separate list.
        QList<QAction*> actions = menu->actions();
        for (QAction* action : menu->actions()) {
            if (action->menu())
                actions += action->menu()->actions();
        }
        for (QAction* action : actions) {
            if (action->text() == text) {
                // The menu is still alive here and stays so until a dialog opened by the entry has
                // closed; the return then deletes it.
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
    }

    // Fills the dialog that opens next and presses one of its buttons.
    void answerDialog(const QString& name, const QString& minimum, const QString& maximum, const QString& button)
    {
        // A zero timer fires at the next turn of an event loop, which is the dialog's own loop
        // once it is open. The lambda captures by value because the arguments are gone from this
        // call by then. A failed ASSERT inside leaves just the lambda, not the test.
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<ParameterRangeDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialogsSeen++;
            // setText replaces the content without key events, so this helper tests what the
            // dialog does with given texts. What the fields let a user type is covered by
            // typeIntoDialog.
            dialog->nameEdit()->setText(name);
            dialog->minimumEdit()->setText(minimum);
            dialog->maximumEdit()->setText(maximum);
            // Buttons are found by their visible text; a label that matches none leaves the dialog
            // open.
            for (QPushButton* push : dialog->findChildren<QPushButton*>()) {
                if (push->text() == button)
                    QTest::mousePress(push, Qt::LeftButton);
            }
        });
    }

    // Types the range into the dialog that opens next, as a designer does, and presses OK.
    void typeIntoDialog(const QString& minimum, const QString& maximum)
    {
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<ParameterRangeDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialogsSeen++;
            // Inside this loop the name edit means the line edit and hides the fixture's edit().
            // The name field is left alone, so the dialog's own proposal is used.
            for (const auto& [edit, text] : { std::pair(dialog->minimumEdit(), minimum), std::pair(dialog->maximumEdit(), maximum) }) {
                edit->setFocus(Qt::TabFocusReason);
                // Select all and delete remove the preset number, otherwise the typed text would
                // be added to it.
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(edit, Qt::Key_Delete);
                typed_numbers::typeText(edit, text);
                // Checked before OK is pressed, so a field that swallows or changes a character is
                // reported here and not as a puzzling range later.
                EXPECT_EQ(edit->text(), text) << "the field takes what is typed";
            }
            for (QPushButton* push : dialog->findChildren<QPushButton*>()) {
                if (push->text() == QLatin1String("OK"))
                    QTest::mouseClick(push, Qt::LeftButton);
            }
        });
    }

    // Counts the dialogs answered by either helper. GoogleTest makes a new fixture for each test,
    // so it starts at 0.
    int dialogsSeen = 0;
};

TEST_F(ParameterBarTest, ANewParameterTakesTheFirstFreeNumberComparedExactly)
{
    parameter(QStringLiteral("Parameter 1"));
    parameter(QStringLiteral("Parameter 3"));
    // With 1 and 3 taken the gap is filled with 2, rather than continuing at 4.
    EXPECT_EQ(ParameterBar::newParameterName(event), "Parameter 2");
    Event* other = newEvent(QStringLiteral("Other"));
    edit([&] { other->findOrCreateBuiltInParameter(&GameParameter::staticMetaObject, QStringLiteral("parameter 1"), 0, 1); });
    // The second event has just "parameter 1" in lower case, which does not block "Parameter 1".
    // The names of the first event do not count here either.
    EXPECT_EQ(ParameterBar::newParameterName(other), "Parameter 1");
}

TEST_F(ParameterBarTest, TheMenuOffersEditOnlyWhereARangeMayChange)
{
    parameter(QStringLiteral("Speed"));
    // The direction parameter is created with an empty name and a range of 0 to 0. It is made
    // after "Speed" and so becomes tab 2.
    edit([&] { event->findOrCreateBuiltInParameter(&DirectionParameter::staticMetaObject, QString(), 0, 0); });
    openEditor();
    // Tab 0 holds no added parameter, so two parameters make three tabs. The indexes below depend
    // on this count.
    ASSERT_EQ(bar()->count(), 3);
    EXPECT_EQ(menuTexts(0), QStringList({ "Add Parameter...", "Add Built-In Parameter" }));
    EXPECT_EQ(menuTexts(1), QStringList({ "Add Parameter...", "Add Built-In Parameter", "Edit...", "Delete" }));
    EXPECT_EQ(menuTexts(2), QStringList({ "Add Parameter...", "Add Built-In Parameter", "Delete" }));
    EXPECT_FALSE(bar()->isTabMovable(0));
    EXPECT_FALSE(bar()->isTabRenamable(0));
    EXPECT_TRUE(bar()->isTabRenamable(1));
    EXPECT_FALSE(bar()->isTabRenamable(2));
}

TEST_F(ParameterBarTest, ABuiltInKindIsAddedWithoutADialogInOneStep)
{
    openEditor();
    // Taken after the editor is open, so steps left by the set-up do not count.
    const int steps = undoStack()->count();
    runMenuEntry(0, QStringLiteral("Direction..."));
    ASSERT_NE(event->directionParameter(), nullptr);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Parameter");
    EXPECT_EQ(bar()->count(), 2);
    // The new parameter's tab also becomes the current one.
    EXPECT_EQ(bar()->parameterOfTab(bar()->currentIndex()), event->directionParameter());
    EXPECT_FALSE(menuTexts(0).isEmpty());
}

TEST_F(ParameterBarTest, ARangeErrorOrCancelAddsNothingAndLeavesNoStep)
{
    openEditor();
    // Answers message boxes with OK and records their titles and texts. It has to exist before the
    // dialog is confirmed, or the error box would wait for a user.
    AnsweringInterceptor boxes(QMessageBox::Ok);
    const int steps = undoStack()->count();
    // The minimum of 10 lies above the maximum of 5, which the dialog refuses after OK.
    answerDialog(QStringLiteral("Speed"), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("OK"));
    runMenuEntry(0, QStringLiteral("Add Parameter..."));
    // One dialog was seen and the menu entry has returned, so a range error ends the add instead
    // of asking again.
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_EQ(boxes.titles, QStringList({ "Range Error" }));
    EXPECT_EQ(boxes.texts, QStringList({ "The minimum value must be less than the maximum." }));
    EXPECT_TRUE(event->parameters().isEmpty());
    EXPECT_EQ(undoStack()->count(), steps);

    // The range 0 to 5 is valid, so Cancel is the one reason left for nothing being added.
    answerDialog(QStringLiteral("Speed"), QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("Cancel"));
    runMenuEntry(0, QStringLiteral("Add Parameter..."));
    EXPECT_TRUE(event->parameters().isEmpty());
    EXPECT_EQ(undoStack()->count(), steps);

    // The same values with OK do add the parameter, which shows that the two runs above failed for
    // their own reasons.
    answerDialog(QStringLiteral("Speed"), QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("OK"));
    runMenuEntry(0, QStringLiteral("Add Parameter..."));
    ASSERT_EQ(event->parameters().size(), 1);
    auto* speed = qobject_cast<GameParameter*>(event->parameters().first());
    EXPECT_EQ(speed->name(), "Speed");
    EXPECT_DOUBLE_EQ(speed->maximum(), 5.0);
    EXPECT_EQ(undoStack()->undoText(), "Add Parameter");
    EXPECT_EQ(bar()->tabText(1), "Speed");
}

// A range typed in a designer's notation, under each locale: read as its plain form, or refused
// with a box that names the field; never another range.
TEST_F(ParameterBarTest, ARangeTypedInADesignersNotationIsReadOrRefusedWithItsReason)
{
    openEditor();
    // Where both fields are unreadable the minimum is named, as for "-1,5" with "2,75" under a
    // decimal point. A decimal point is expected to be read under every locale, so "-1,5" with
    // "2.75" reads where the comma is the separator.
    const struct
    {
        const char* minimum;
        const char* maximum;
        bool commaReads; // read only where the locale's decimal separator is a comma
        bool reads;
        // Null in the rows that read everywhere, because just the refusal branch looks at it.
        const char* refusedField;
    } cases[] = {
        { "-1.5", "2.75", false, true, nullptr },
        { "-1,5", "2.75", true, false, "minimum" },
        { "-1,5", "2,75", true, false, "minimum" },
        { "-1.5", "2,75", true, false, "maximum" },
        { "\uff0d\uff11\uff0e\uff15", "\uff12\uff0e\uff17\uff15", false, true, nullptr },
        { "\u22121.5", "2.75", false, true, nullptr },
        { "nan", "2.75", false, false, "minimum" },
        { "-1.5", "inf", false, false, "maximum" },
        { "-1.5", "1e999", false, false, "maximum" },
    };
    for (const typed_numbers::NotationLocale& locale : typed_numbers::kLocales) {
        SCOPED_TRACE(locale.name);
        const typed_numbers::LocaleScope scope(locale.name);
        for (const auto& c : cases) {
            const QString minimum = QString::fromUtf8(c.minimum);
            const QString maximum = QString::fromUtf8(c.maximum);
            SCOPED_TRACE((minimum + QStringLiteral(" … ") + maximum).toStdString());
            // A new interceptor for each case keeps the boxes of earlier cases out of the
            // comparison.
            AnsweringInterceptor boxes(QMessageBox::Ok);
            // Both counts are taken anew for each case, since accepted cases before it have
            // changed the undo stack.
            const int steps = undoStack()->count();
            const int before = event->parameters().size();
            typeIntoDialog(minimum, maximum);
            runMenuEntry(0, QStringLiteral("Add Parameter..."));
            if (c.reads || (c.commaReads && locale.decimalComma)) {
                EXPECT_TRUE(boxes.texts.isEmpty()) << qPrintable(boxes.texts.join(QLatin1Char('\n')));
                ASSERT_EQ(event->parameters().size(), before + 1);
                auto* made = qobject_cast<GameParameter*>(event->parameters().last());
                // -1.5 and 2.75 are exact in binary, so the way through float loses nothing.
                EXPECT_DOUBLE_EQ(made->minimum(), double(-1.5f));
                EXPECT_DOUBLE_EQ(made->maximum(), double(2.75f));
                // Removed again so that the next case starts with the same parameters.
                edit([&] { made->deleteObject(); });
            } else {
                const bool minimumRefused = qstrcmp(c.refusedField, "minimum") == 0;
                EXPECT_EQ(boxes.titles, QStringList({ QStringLiteral("Range Error") }));
                // The box quotes the text as typed, not a parsed value: "-1.5" with "1e999" gives:
                // The maximum value "1e999" is not a number.
                EXPECT_EQ(boxes.texts,
                    QStringList({ QStringLiteral("The %1 value \"%2\" is not a number.")
                                      .arg(QString::fromLatin1(c.refusedField), minimumRefused ? minimum : maximum) }));
                EXPECT_EQ(event->parameters().size(), before);
                EXPECT_EQ(undoStack()->count(), steps) << "a refused range leaves no step";
            }
        }
    }
}

TEST_F(ParameterBarTest, RenamesAndDeletesAreOneStepEach)
{
    GameParameter* speed = parameter(QStringLiteral("Speed"));
    openEditor();
    // An empty name is refused and the old one stays.
    bar()->renameTab(1, QString());
    EXPECT_EQ(speed->name(), "Speed");
    bar()->renameTab(1, QStringLiteral("Velocity"));
    EXPECT_EQ(speed->name(), "Velocity");
    EXPECT_EQ(undoStack()->undoText(), "Rename Parameter");
    EXPECT_EQ(bar()->tabText(1), "Velocity");
    runMenuEntry(1, QStringLiteral("Delete"));
    EXPECT_TRUE(event->parameters().isEmpty());
    EXPECT_EQ(undoStack()->undoText(), "Delete Parameter");
    // Tab 0 remains after the last parameter is gone.
    EXPECT_EQ(bar()->count(), 1);
}

TEST_F(ParameterBarTest, EditingAParameterInUseAsksAndCancelChangesNothing)
{
    GameParameter* speed = parameter(QStringLiteral("Speed"));
    SingleSound* sound = instrument(group(0), 2.0, 3.0);
    // An instrument placed on the parameter makes it count as in use, which is what brings up the
    // range question.
    edit([&] { sound->setParameter(speed); });
    ASSERT_TRUE(speed->isInUse());
    openEditor();
    AnsweringInterceptor boxes(QMessageBox::Cancel);
    const int steps = undoStack()->count();
    // The dialog is confirmed with OK; the Cancel comes from the message box that follows. The
    // maximum must then still be 10.
    answerDialog(QStringLiteral("Speed"), QStringLiteral("0"), QStringLiteral("20"), QStringLiteral("OK"));
    runMenuEntry(1, QStringLiteral("Edit..."));
    EXPECT_EQ(boxes.titles, QStringList({ "Change Parameter Range" }));
    EXPECT_EQ(boxes.texts, QStringList({ "Would you like scale all contents on the parameter to the new range?" }));
    EXPECT_DOUBLE_EQ(speed->maximum(), 10.0);
    EXPECT_EQ(undoStack()->count(), steps);

    // Scale: the instrument keeps its relative place.
    boxes.byTitle.insert(QStringLiteral("Change Parameter Range"), QMessageBox::Yes);
    answerDialog(QStringLiteral("Speed"), QStringLiteral("0"), QStringLiteral("20"), QStringLiteral("OK"));
    runMenuEntry(1, QStringLiteral("Edit..."));
    EXPECT_DOUBLE_EQ(speed->maximum(), 20.0);
    // The range grows from 10 to 20, so a start of 2.0 moves to 2.0 * 20 / 10 = 4.0.
    EXPECT_NEAR(sound->start(), 4.0, 1e-6);
    EXPECT_EQ(undoStack()->undoText(), "Edit Parameter");
}

} // namespace

// Twenty parameters: every tab keeps its whole name, the tabs that do not fit scroll into view
// with the bar's arrows, and the add pseudo-tab stays inside the bar and opens the add menu.
TEST_F(ParameterBarTest, TwentyParametersKeepTheirNamesScrollAndLeaveTheAddButtonReachable)
{
    // Names run from 0 to 19 while tab 0 holds no parameter, so tab i shows "Param i-1".
    for (int index = 0; index < 20; ++index)
        ASSERT_NE(parameter(QStringLiteral("Param %1").arg(index)), nullptr);
    openEditor();
    QTabBar* tabs = bar()->tabBar();
    ASSERT_EQ(tabs->count(), 21);
    // Tab rectangles and widths mean something only after the shown window has been laid out, so
    // this waits up to 5 s for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->isVisible() && tabs->width() > 0; }, 5000));
    for (int index = 1; index < tabs->count(); ++index) {
        const QString name = QStringLiteral("Param %1").arg(index - 1);
        EXPECT_EQ(tabs->tabText(index), name);
        EXPECT_GE(tabs->tabRect(index).width(), tabs->fontMetrics().horizontalAdvance(name)) << name.toStdString() << " is shown whole";
    }
    const QString shot = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/parameter_bar_20_parameters.png");
    EXPECT_TRUE(bar()->grab(QRect(0, 0, bar()->width(), tabs->height() + 4)).save(shot));

    // The add pseudo-tab lies inside the bar, right of the tabs, and a click on it offers the adds.
    const QRectF add = bar()->addTabButtonShape().boundingRect();
    EXPECT_TRUE(QRectF(bar()->rect()).contains(add)) << add.left() << " to " << add.right() << " of " << bar()->width();
    EXPECT_GE(add.left(), tabs->geometry().right());
    bool offered = false;
    // Both answers are queued before the click, because the click does not return while the menu
    // or the dialog is open. Cancel keeps "Param 19" the last tab.
    ZevoTest::chooseFromNextPopup(QStringLiteral("Add Parameter..."), &offered);
    answerDialog(QStringLiteral("Param 20"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("Cancel"));
    QTest::mouseClick(bar(), Qt::LeftButton, {}, add.center().toPoint());
    EXPECT_TRUE(offered);

    // The last tab is out of view until the arrows scroll it in; a click on it shows its ruler.
    const int last = tabs->count() - 1;
    // Tab rectangles go on past the widget's edge when the tabs do not fit, which shows that
    // scrolling is needed.
    EXPECT_GT(tabs->tabRect(last).right(), tabs->width());
    QToolButton* right = nullptr;
    // QTabBar keeps its scroll arrows as child tool buttons, told apart here by arrow type.
    for (QToolButton* arrow : tabs->findChildren<QToolButton*>()) {
        if (arrow->arrowType() == Qt::RightArrow)
            right = arrow;
    }
    ASSERT_NE(right, nullptr);
    // Scrolls until the last tab ends left of the arrow, as a part beneath the arrow could not be
    // clicked. The limit of 40 clicks ends the loop if the arrow does not scroll.
    for (int click = 0; click < 40 && tabs->tabRect(last).right() > right->x(); ++click)
        QTest::mouseClick(right, Qt::LeftButton);
    ASSERT_LE(tabs->tabRect(last).right(), right->x());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(last).center());
    EXPECT_EQ(bar()->currentIndex(), last);
    EXPECT_EQ(bar()->parameterOfTab(last)->name(), QStringLiteral("Param 19"));
}
