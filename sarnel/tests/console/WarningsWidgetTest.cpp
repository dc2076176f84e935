// The console's validation page on a project with objects cut off from it: what it lists and
// links, what its links do, and the validator dialog's recovery of invalid objects.
#include "../model/ProjectModelTestSupport.h"

#include "Console/WarningsWidget.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectTracker.h"
#include "MessageBoxInterceptor.h"
#include "ModalWatcher.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerGroup.h"
#include "ProjectRecovery.h"
#include "ProjectValidatorDialog.h"
#include "UndoStack.h"

#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

namespace {

// The base fixture supplies the project, workspace and mixer; this one adds the undo stack and
// makes the two kinds of invalid object. The link text built by link() is both searched for in the
// page and passed to processUrl(), so the tests act on the same links they expect the page to
// show.
class WarningsWidgetTest : public ProjectMixerTest
{
protected:
    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function. Without this
        // check the next line would run on a project that may not have been set up.
        ASSERT_FALSE(HasFatalFailure());
        stack = project->dataSet->undoStack();
        ASSERT_NE(stack, nullptr);
    }

    // A bus routed nowhere yet: completing it routes it into the master bus.
    ManagedObjectPtr strayGroup()
    {
        ManagedObjectPtr group(project->create(QStringLiteral("MixerGroup")));
        // EXPECT, because gtest's ASSERT macros return without a value and so cannot be used in a
        // function that returns one.
        EXPECT_TRUE(isInvalidObject(group.data()));
        return group;
    }

    // An input bus without its event: nothing can rebuild that.
    ManagedObjectPtr orphanInput()
    {
        ManagedObjectPtr input(project->create(QStringLiteral("MixerInput")));
        EXPECT_TRUE(isInvalidObject(input.data()));
        return input;
    }

    static QString text(const WarningsWidget& page) { return page.issueView()->toPlainText(); }
    static QString html(const WarningsWidget& page) { return page.issueView()->toHtml(); }
    static QString link(const char* action, ManagedObject* object)
    {
        return QStringLiteral("#%1:%2").arg(QLatin1String(action), object->id().toString());
    }
    // Looks for the whole quoted attribute in the HTML that Qt writes back from the parsed
    // document. Quotes in plain text come out there as &quot;, so only a real anchor can match.
    static bool hasLink(const WarningsWidget& page, const char* action, ManagedObject* object)
    {
        return html(page).contains(QStringLiteral("href=\"%1\"").arg(link(action, object)));
    }

    UndoStack* stack = nullptr;
};

TEST_F(WarningsWidgetTest, AProjectWithoutInvalidObjectsIsPraised)
{
    WarningsWidget page(workspace);
    EXPECT_EQ(text(page), QStringLiteral("No issues detected. Excellent!"));
    // With openLinks on, QTextBrowser would itself try to navigate to a clicked "#discard:..."
    // address.
    EXPECT_FALSE(page.issueView()->openLinks());
    EXPECT_EQ(page.issueView()->lineWrapMode(), QTextEdit::NoWrap);
}

TEST_F(WarningsWidgetTest, RebuildableObjectsOfferBothLinksOthersOnlyDiscard)
{
    ManagedObjectPtr group = strayGroup();
    ManagedObjectPtr input = orphanInput();
    WarningsWidget page(workspace);
    const QString shown = text(page);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Issues detected.\n\n"))) << shown.toStdString();
    // The object's line is the arrow character U+25BA, a space and the object's own description.
    EXPECT_TRUE(shown.contains(QStringLiteral("\u25BA ") + group->description())) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("file: Miscellaneous")));
    EXPECT_TRUE(shown.contains(QStringLiteral("- output missing"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("- event missing"))) << shown.toStdString();

    EXPECT_TRUE(hasLink(page, "recover", group.data()));
    EXPECT_TRUE(hasLink(page, "discard", group.data()));
    EXPECT_FALSE(hasLink(page, "recover", input.data()));
    EXPECT_TRUE(hasLink(page, "discard", input.data()));
}

TEST_F(WarningsWidgetTest, MarkupInANameStaysText)
{
    ManagedObjectPtr group = strayGroup();
    // If the page put this name into its HTML unescaped, it would become a link with a discard
    // action and some bold text.
    group->setPropertyValue("name", QStringLiteral("<a href=\"#discard:x\">Music</a> & <b>more</b>"));
    WarningsWidget page(workspace);
    // toPlainText() returns the text with its entities decoded, so a properly escaped name appears
    // here character for character.
    EXPECT_TRUE(text(page).contains(QStringLiteral("[\"<a href=\"#discard:x\">Music</a> & <b>more</b>\"]")))
        << text(page).toStdString();
    EXPECT_FALSE(html(page).contains(QStringLiteral("href=\"#discard:x\""))) << "no link of the name's own";
}

TEST_F(WarningsWidgetTest, DiscardDeletesTheObjectAsOneUndoStepAndThePageRefreshes)
{
    ManagedObjectPtr input = orphanInput();
    WarningsWidget page(workspace);
    // Counted after the object is made, so the comparison below covers only what the link pushes.
    const int steps = stack->count();
    page.processUrl(QUrl(link("discard", input.data())));
    // The test's pointer still reaches the discarded object; only its state tells that it has left
    // the project.
    EXPECT_NE(input->state(), ManagedObject::Inserted);
    EXPECT_EQ(stack->count(), steps + 1);
    EXPECT_EQ(stack->undoText(), QStringLiteral("Discard Object"));
    // The page need not refresh within processUrl(), so the event loop runs here for up to five
    // seconds until the text changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(page) == QStringLiteral("No issues detected. Excellent!"); }, 5000));
    // Undo brings back the same object as it was, which means still invalid.
    stack->undo();
    EXPECT_TRUE(isInvalidObject(input.data()));
}

TEST_F(WarningsWidgetTest, RecoverConnectsTheObject)
{
    ManagedObjectPtr group = strayGroup();
    WarningsWidget page(workspace);
    const int steps = stack->count();
    page.processUrl(QUrl(link("recover", group.data())));
    EXPECT_TRUE(group->isInGraph());
    EXPECT_EQ(qobject_cast<MixerGroup*>(group.data())->output(), master);
    // Whatever changes the recovery makes to the object and its connections, they can be undone in
    // one step.
    EXPECT_EQ(stack->count(), steps + 1);
    EXPECT_EQ(stack->undoText(), QStringLiteral("Recover Object"));
}

TEST_F(WarningsWidgetTest, OnlyRecoverAndDiscardWithAKnownIdAct)
{
    ManagedObjectPtr input = orphanInput();
    WarningsWidget page(workspace);
    const int steps = stack->count();
    // In turn: an unknown action with a real id, text that is no id, a well-formed id that no
    // object has, an action without a colon, and a full address whose fragment ends right after
    // the colon.
    for (const QString& url : { QStringLiteral("#delete:%1").arg(input->id().toString()),
             QStringLiteral("#discard:not-an-id"), QStringLiteral("#discard:%1").arg(QUuid::createUuid().toString()),
             QStringLiteral("#discard"), QStringLiteral("http://example.invalid/#discard:%1").arg(QString()) }) {
        page.processUrl(QUrl(url));
        EXPECT_EQ(input->state(), ManagedObject::Inserted) << url.toStdString();
        EXPECT_EQ(stack->count(), steps) << url.toStdString();
    }
}

TEST_F(WarningsWidgetTest, AFailedRecoveryWarnsAndLeavesNoUndoStep)
{
    // Without a mixer no path leads a stray bus to a master bus.
    persistence_test::Project bare(projectFolder() + QStringLiteral("/bare"));
    auto* bareWorkspace = qobject_cast<Workspace*>(bare.create(QStringLiteral("Workspace")));
    ASSERT_NE(bareWorkspace, nullptr);
    bare.dataSet->setRootObject(bareWorkspace);
    ManagedObjectPtr group(bare.create(QStringLiteral("MixerGroup")));
    ASSERT_TRUE(isInvalidObject(group.data()));
    UndoStack* bareStack = bare.dataSet->undoStack();
    ASSERT_NE(bareStack, nullptr);

    WarningsWidget page(bareWorkspace);
    // The link is offered although recovery is going to fail here, so the failure can only show
    // once the link is followed.
    ASSERT_TRUE(hasLink(page, "recover", group.data())) << html(page).toStdString();
    ASSERT_NE(bareWorkspace->dataSetRegistry(), nullptr);
    // Proves that the id leads to the object. An unknown id is ignored without a message, so the
    // warning below must come from the recovery itself.
    ASSERT_EQ(bareWorkspace->dataSetRegistry()->loadObjectWithId(group->id()), group.data());
    const int steps = bareStack->count();
    // Boxes that answer themselves, as on the command line, keeping their texts.
    struct Recorder : MessageBoxInterceptor
    {
        // Each box adds two entries, title then text, and gets Ok as its answer without being
        // shown to anyone.
        int answerMessageBox(QMessageBox* box) override
        {
            boxes.append(box->windowTitle());
            boxes.append(box->text());
            return int(QMessageBox::Ok);
        }
        QStringList boxes;
    } recorder;
    QStringList& boxes = recorder.boxes;
    page.processUrl(QUrl(link("recover", group.data())));
    // Comparing the whole list also rules out a second box.
    EXPECT_EQ(boxes, (QStringList{ QStringLiteral("Failed to Recover Object"),
                         QStringLiteral("The object could not be recovered. You may have to recover other objects "
                                        "first or discard this object.") }));
    EXPECT_EQ(bareStack->count(), steps);
    EXPECT_TRUE(isInvalidObject(group.data()));
}

TEST_F(WarningsWidgetTest, TheValidatorDialogRecoversTheInvalidObjectsItFinds)
{
    MixerGroup* music = mixer->createGroupBus(QStringLiteral("Music"));
    ASSERT_NE(music, nullptr);
    workspace->setProjectPath(QDir(projectFolder()).filePath(QStringLiteral("Game.kavro")));
    ASSERT_TRUE(project->dataSet->recoverSingletons());
    // Saved while the chain is still whole; the damage done below is not saved before the dialog
    // runs.
    ASSERT_TRUE(project->unit->save());
    // The bus's chain loses its fader and is cut off from the graph, inside the bus's file.
    ManagedObjectPtr fader = music->effectChain()->relationshipDestinations("effects").value(0);
    // value(0) gives a null pointer for an empty list, so a chain without effects stops the test
    // here.
    ASSERT_NE(fader.data(), nullptr);
    music->effectChain()->removeRelationshipDestination("effects", fader.data());
    ASSERT_TRUE(isInvalidObject(music->effectChain()));

    QStringList titles;
    ProjectValidatorDialog dialog(workspace);
    {
        // The validator's own progress window closes by itself; the recovery prompt is
        // answered with "Automatic".
        ModalWatcher watcher([&](QWidget* widget) {
            // Other windows, such as the progress window, fail this cast and are left alone.
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box)
                return;
            titles.append(box->windowTitle());
            // "Automatic" sits on the box's Yes button. A box without Yes gets Ok, so an
            // unexpected message is closed and shows up in titles instead of blocking validate().
            box->button(box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok)->click();
        });
        EXPECT_TRUE(dialog.validate());
    }
    // Exactly one box: the prompt appeared, and no message followed it.
    EXPECT_EQ(titles, QStringList{ QStringLiteral("Project Recovery") });
    EXPECT_FALSE(isInvalidObject(music->effectChain()));
    // Asks about the whole model, so an object left over anywhere else would fail the test too.
    EXPECT_TRUE(ManagedObjectTracker::trackedObjects(project->model.get()).isEmpty());
}

} // namespace
