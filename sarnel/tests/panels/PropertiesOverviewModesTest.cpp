// The properties overview's sections per mode: the event editor's and the profiler's.
#include "PanelsTestSupport.h"

#include "Panels/Event3DAudition.h"
#include "Panels/EventPropertiesHeader.h"
#include "Panels/ProfilerSnapshotsWidget.h"
#include "Panels/ProfilerWorldRadar.h"
#include "Panels/PropertiesOverviewWidget.h"

namespace {

class PropertiesOverviewModesTest : public PanelsTest
{
protected:
    PropertiesOverviewWidget* showOverview(int mode)
    {
        auto* overview = new PropertiesOverviewWidget(mode, nullptr);
        dock->setWidget(overview);
        window->resize(600, 700);
        window->show();
        overview->setEditorContext(editorContext);
        return overview;
    }
};

TEST_F(PropertiesOverviewModesTest, EachModeHasItsSectionsInOrder)
{
    struct Case {
        int mode;
        QStringList titles;
    };
    const Case cases[] = {
        { 0, { "3D Preview", "Properties" } },
        { 1, { "3D View", "Snapshot Activity", "Properties" } },
        { 7, {} },
    };
    for (const Case& test : cases) {
        PropertiesOverviewWidget overview(test.mode, nullptr);
        EXPECT_EQ(overview.sectionTitles(), test.titles) << test.mode;
        EXPECT_EQ(overview.width(), appStyleString(QStringLiteral("EventEditor.PropertiesEditor.Width")).toInt());
        EXPECT_EQ(overview.width(), 208);
        auto* heading = overview.findChild<EventPropertiesHeader*>();
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->title(), QStringLiteral("Overview"));
    }
}

TEST_F(PropertiesOverviewModesTest, TheProfilerShowsOnlySectionsWhoseContentIsEnabled)
{
    PropertiesOverviewWidget* overview = showOverview(1);
    EXPECT_FALSE(overview->container()->isVisible());
    showEvent(events.first());
    ASSERT_TRUE(overview->container()->isVisible());
    QWidget* radarSection = overview->worldRadar()->parentWidget();
    QWidget* snapshotSection = overview->snapshotActivity()->parentWidget();
    QWidget* propertiesSection = overview->propertiesEditor()->parentWidget();
    // Nothing recorded yet: the two profiler sections stay hidden, header included.
    EXPECT_FALSE(radarSection->isVisible());
    EXPECT_FALSE(snapshotSection->isVisible());
    EXPECT_TRUE(propertiesSection->isVisible());
    overview->worldRadar()->setEnabled(true);
    EXPECT_TRUE(radarSection->isVisible());
    EXPECT_TRUE(overview->worldRadar()->isVisible());
    EXPECT_EQ(overview->worldRadar()->radar(), nullptr) << "an event is no session: the radar has no track";
    overview->worldRadar()->setEnabled(false);
    EXPECT_FALSE(radarSection->isVisible());
    showEvent(nullptr);
    EXPECT_FALSE(overview->container()->isVisible());
}

TEST_F(PropertiesOverviewModesTest, ScreenshotOfTheProfilersOverview)
{
    PropertiesOverviewWidget* overview = showOverview(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    showEvent(events.first());
    overview->worldRadar()->setEnabled(true);
    settle();
    const QImage image = overview->grab().toImage();
    const QString path
        = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/properties_overview_profiler.png");
    ASSERT_TRUE(image.save(path));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black));
}

} // namespace
