// Menu requests of the workspace window reach the command a pane bound for them; the asset
// browser answers "New Folder".
#include "WorkspaceWindowEventMap.h"

#include "AssetBrowserTestSupport.h"
#include "Command.h"
#include "WorkspaceWindowEvent.h"

#include <QPointer>

namespace {

// Counts its runs; can be told it cannot run.
class CountingCommand : public Command
{
public:
    QString text() const override { return QStringLiteral("Count"); }
    bool canExecute() const override { return runnable; }
    void doExecute() override { ++runs; }
    bool runnable = true;
    int runs = 0;
};

} // namespace

TEST(WorkspaceWindowEventMap, ARequestRunsTheCommandBoundForTheWidgetOrAWidgetAboveIt)
{
    WorkspaceWindowEventMap* map = WorkspaceWindowEventMap::instance();
    auto pane = std::make_unique<QWidget>();
    auto* inner = new QWidget(pane.get());
    auto* anyArea = new CountingCommand;
    auto* areaTwo = new CountingCommand;
    auto* withArgument = new CountingCommand;
    QPointer<CountingCommand> watched(anyArea);
    map->addMapping(pane.get(), 37, {}, WorkspaceWindowEventMap::AnyArea, anyArea);
    map->addMapping(pane.get(), 23, {}, 2, areaTwo);
    map->addMapping(pane.get(), 40, { { QStringLiteral("kind"), 1 } }, WorkspaceWindowEventMap::AnyArea, withArgument);
    EXPECT_EQ(map->mappingCount(pane.get()), 3);

    const struct {
        int request;
        QVariantMap arguments;
        int area;
        CountingCommand* expected;
    } cases[] = {
        { 37, {}, 4, anyArea },
        { 23, {}, 2, areaTwo },
        { 23, {}, 4, nullptr },
        { 40, { { QStringLiteral("kind"), 1 } }, 2, withArgument },
        { 40, { { QStringLiteral("kind"), 2 } }, 2, nullptr },
        { 40, {}, 2, nullptr },
        { 99, {}, 2, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(map->commandFor(inner, c.request, c.arguments, c.area), c.expected);
        const int before = c.expected ? c.expected->runs : 0;
        EXPECT_EQ(map->dispatch(inner, c.request, c.arguments, c.area), c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(c.expected->runs, before + 1);
        }
    }
    anyArea->runnable = false;
    EXPECT_FALSE(map->dispatch(inner, 37, {}, 4));
    EXPECT_EQ(anyArea->runs, 1);
    // A widget elsewhere has no mapping.
    QWidget stranger;
    EXPECT_EQ(map->commandFor(&stranger, 37, {}, 4), nullptr);

    // The mappings and their commands go with the widget.
    pane.reset();
    EXPECT_TRUE(watched.isNull());
}

TEST(WorkspaceWindowEventTest, AnArgumentIsReadOrItsDefaultWhenAbsent)
{
    const WorkspaceWindowEvent event(WorkspaceWindowEventScope(), 31, 256,
                                     { { QStringLiteral("name"), QStringLiteral("Mixer") },
                                       { QStringLiteral("empty"), QVariant() } });
    EXPECT_EQ(event.value(QStringLiteral("name"), QStringLiteral("x")).toString(), QStringLiteral("Mixer"));
    EXPECT_EQ(event.value(QStringLiteral("missing"), 7).toInt(), 7);
    // A stored invalid value is the answer, not the default.
    EXPECT_FALSE(event.value(QStringLiteral("empty"), 7).isValid());
}

using AssetBrowserRequestTest = AssetBrowserTest;

TEST_F(AssetBrowserRequestTest, NewFolderFromTheCreateMenuMakesAFolderInTheCurrentFolder)
{
    ASSERT_TRUE(writeFile(QStringLiteral("Music/theme.wav")));
    ASSERT_NE(audioFile(QStringLiteral("Music/theme.wav")), nullptr);
    ASSERT_NE(folder(QStringLiteral("Music/")), nullptr);
    select({ QStringLiteral("Music/theme.wav") });
    WorkspaceWindowEventMap* map = WorkspaceWindowEventMap::instance();
    ASSERT_EQ(map->mappingCount(browser.get()), 1);
    EXPECT_TRUE(map->dispatch(controller->view(), WorkspaceWindowEventMap::NewFolderRequest, {}, 2));
    EXPECT_NE(tree()->assetForPath(QStringLiteral("Music/New Folder/")), nullptr);
    EXPECT_TRUE(QFileInfo(onDisk(QStringLiteral("Music/New Folder"))).isDir());

    // With the pane gone, nothing answers.
    QWidget* pane = browser.get();
    browser.reset();
    EXPECT_EQ(map->mappingCount(pane), 0);
}
