// The "Control Surfaces" preferences page, driven with keys on its combo box.
#include "LayoutTestSupport.h"

#include "AnalyticsTestSupport.h"
#include "ControlSurfaces/ControlSurface.h"
#include "ControlSurfaces/ControlSurfacesSettings.h"
#include "ControlSurfaces/MidiControlSurfaceProtocol.h"
#include "Entity.h"
#include "Model.h"

#include <QComboBox>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// Each test starts with an empty set of surfaces and an analytics session that is already open,
// with its hits going to the in-process collector. What a test causes itself is whatever arrives
// after the first "opening" requests.
class ControlSurfacesSettingsTest : public LayoutTest
{
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        registerControlSurfaceClasses();
        deleteAllSurfaces();
        // The collector has to be the target before updateSession() runs, because the wait below
        // counts the requests that opening the session sends.
        sendAnalyticsTo(collector);
        Analytics* analytics = Analytics::instance();
        analytics->clientId = QUuid::createUuid();
        analytics->enabled = true;
        Analytics::updateSession();
        // A fatal failure in SetUp() makes the framework skip the test body, so no test goes on
        // with "opening" still at 0.
        ASSERT_TRUE(collector.waitForRequests(2)) << "the session opens";
        opening = collector.requests().size();
    }

    void TearDown() override
    {
        // The page was built on the workspace of the base fixture, so it is destroyed before the
        // base class tears down.
        page.reset();
        // The analytics instance is shared by the whole process; the flag set in SetUp() is taken
        // back so that the next test opens a session of its own.
        Analytics::instance()->enabled = false;
        Analytics::updateSession();
        LayoutTest::TearDown();
    }

    // Asks the model and not the page, so a test sees which surfaces exist whatever the combo box
    // shows. A deleted surface can live on as an object, so its state decides whether it counts.
    QList<ControlSurface*> surfaces() const
    {
        QList<ControlSurface*> found;
        Entity* entity = workspace->model()->entity(QStringLiteral("ControlSurface"));
        for (ManagedObject* object : entity->instances(true)) {
            if (object->state() != ManagedObject::Removed)
                found << qobject_cast<ControlSurface*>(object);
        }
        return found;
    }

    // The usage events of control surfaces sent since the session opened, sorted: the hits
    // travel on connections of their own and may arrive in any order.
    QStringList events() const
    {
        QStringList seen;
        for (const FakeCollectionServer::Request& hit : collector.requests().mid(opening)) {
            // The three fields are the category, the action and the label; joined by a blank they
            // read like "selectedSurface SSL Nucleus".
            if (hit.value(QStringLiteral("ec")) == QLatin1String("controlSurface"))
                seen << hit.value(QStringLiteral("ea")) + QLatin1Char(' ') + hit.value(QStringLiteral("el"));
        }
        seen.sort();
        return seen;
    }

    // A second call replaces the page, so take the returned setting afresh after each call and do
    // not keep one across page.reset().
    ControlSurfaceSetting* openPage()
    {
        page = std::make_unique<ControlSurfacesSettings>(workspace);
        page->resize(420, 240);
        page->show();
        // EXPECT and not ASSERT, since a fatal assertion can only stand in a function that returns
        // void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return page->setting();
    }

    // Picks the entry with keys, as the user does: each key press shows the next kind.
    static void choose(QComboBox* combo, int index)
    {
        combo->setFocus();
        QStringList seen;
        // The limit of ten presses ends the loop when the index stops moving. Going from 1 to 3
        // takes two Key_Down presses and leaves the texts of entries 2 and 3 in "seen", which the
        // assertion prints if the target was missed.
        while (combo->currentIndex() != index && seen.size() < 10) {
            QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
            QCoreApplication::processEvents();
            seen << combo->currentText();
        }
        // A failure here leaves only choose(); the calling test runs on, which is why the callers
        // check the result again.
        ASSERT_EQ(combo->currentIndex(), index) << seen.join(", ").toStdString();
    }

    FakeCollectionServer collector;
    // Number of requests the collector held when SetUp() ended. Wait targets are totals, hence the
    // form opening + n.
    int opening = 0;
    std::unique_ptr<ControlSurfacesSettings> page;
};

} // namespace

TEST_F(ControlSurfacesSettingsTest, AnEmptyModelShowsNoneWithoutPanelOrUsageEvent)
{
    ControlSurfaceSetting* setting = openPage();
    QStringList entries;
    for (int i = 0; i < setting->deviceCombo()->count(); ++i)
        entries << setting->deviceCombo()->itemText(i);
    // The indices passed to choose() depend on this order: 1 is Mackie Control, 3 is SSL Nucleus,
    // 4 is TouchOSC.
    EXPECT_EQ(entries,
        (QStringList {
            "None", "Mackie Control", "Mackie Control with Extender", "SSL Nucleus", "TouchOSC" }));
    EXPECT_EQ(setting->deviceCombo()->currentIndex(), 0);
    EXPECT_EQ(setting->settingsPanel(), nullptr);
    // This wait is meant to run out: showing the page with no surface sends no request.
    EXPECT_FALSE(collector.waitForRequests(opening + 1, 300));
    EXPECT_TRUE(surfaces().isEmpty());
}

TEST_F(ControlSurfacesSettingsTest, PickingAKindReplacesTheSurfaceAndShowsItsPanel)
{
    ControlSurfaceSetting* setting = openPage();
    choose(setting->deviceCombo(), 1);
    QList<ControlSurface*> made = surfaces();
    ASSERT_EQ(made.size(), 1);
    auto* mackie = qobject_cast<MackieControlSurface*>(made.first());
    ASSERT_NE(mackie, nullptr);
    EXPECT_EQ(mackie->relationshipDestinations<MidiControlSurfaceProtocol>("protocols").size(), 1);
    EXPECT_NE(mackie->customBindingsObject(), nullptr);
    EXPECT_NE(mackie->device(), nullptr);
    ASSERT_NE(setting->settingsPanel(), nullptr);
    EXPECT_TRUE(setting->settingsPanel()->isVisible());
    EXPECT_EQ(setting->controlSurface(), mackie);
    // The hits arrive asynchronously, so the events can be read only after the wait.
    ASSERT_TRUE(collector.waitForRequests(opening + 1));
    EXPECT_EQ(events(), QStringList { "selectedSurface Mackie Control" });
    page->grab().save(QString::fromLatin1(zevo_test_paths::SCREENSHOT_FOLDER)
        + QStringLiteral("/ControlSurfacesSettings.png"));

    // Another kind: the old surface and its protocol go before the new one comes: its device is taken apart
    // while no other surface is there yet.
    QPointer<ControlSurface> old = mackie;
    MidiControlSurfaceProtocol* oldProtocol = mackie->relationshipDestinations<MidiControlSurfaceProtocol>("protocols").value(0);
    ASSERT_NE(oldProtocol, nullptr);
    // Stays at -1 if the device is never destroyed, so the later check for 0 also proves that the
    // handler ran.
    int othersWhenTakenApart = -1;
    QObject::connect(mackie->device(), &QObject::destroyed, [&] {
        othersWhenTakenApart = 0;
        // Adds one for each surface in the model other than the old one. The old one may still be
        // listed at this moment without spoiling the count.
        for (ControlSurface* surface : surfaces())
            othersWhenTakenApart += surface != old.data();
    });
    choose(setting->deviceCombo(), 3);
    // The QPointer would be null if the object had been freed; the state may be read only because
    // it is still there.
    ASSERT_FALSE(old.isNull());
    EXPECT_EQ(old->state(), ManagedObject::Removed) << "the old surface is deleted";
    EXPECT_EQ(oldProtocol->state(), ManagedObject::Removed) << "and its protocol with it";
    EXPECT_EQ(othersWhenTakenApart, 0) << "the old surface went before the next came";
    made = surfaces();
    ASSERT_EQ(made.size(), 1);
    auto* nucleus = qobject_cast<SslNucleusControlSurface*>(made.first());
    ASSERT_NE(nucleus, nullptr);
    // Two protocols here, against the single one of the plain Mackie Control above.
    EXPECT_EQ(nucleus->relationshipDestinations<MidiControlSurfaceProtocol>("protocols").size(), 2);
    EXPECT_NE(nucleus->device(), nullptr);
    // The keys walked through the kind between: each was chosen in turn.
    ASSERT_TRUE(collector.waitForRequests(opening + 3));
    // One event from the first choice and two from the walk from index 1 over 2 to 3 make the
    // three that were waited for.
    EXPECT_EQ(events(),
        (QStringList { "selectedSurface Mackie Control", "selectedSurface Mackie Control with Extender",
            "selectedSurface SSL Nucleus" }));

    // The OSC surface can be picked too.
    choose(setting->deviceCombo(), 4);
    ASSERT_EQ(surfaces().size(), 1);
    EXPECT_NE(qobject_cast<TouchOscControlSurface*>(surfaces().first()), nullptr);
    EXPECT_NE(surfaces().first()->device(), nullptr);

    // "None" leaves nothing.
    choose(setting->deviceCombo(), 0);
    // Getting from 4 to 0 takes four Key_Up presses, so the kinds at 3, 2 and 1 were each picked
    // on the way and must be gone as well.
    EXPECT_TRUE(surfaces().isEmpty());
    EXPECT_EQ(setting->settingsPanel(), nullptr);
    EXPECT_EQ(setting->deviceCombo()->currentIndex(), 0);
}

TEST_F(ControlSurfacesSettingsTest, ReopeningThePageShowsTheSurfaceAgainWithItsEvent)
{
    ControlSurfaceSetting* setting = openPage();
    choose(setting->deviceCombo(), 2);
    ASSERT_EQ(surfaces().size(), 1);
    ControlSurface* extended = surfaces().first();
    page.reset();
    // The surface outlives the page.
    ASSERT_EQ(surfaces().size(), 1);
    setting = openPage();
    EXPECT_EQ(setting->deviceCombo()->currentText(), QStringLiteral("Mackie Control with Extender"));
    // Compares the pointers: the new page has to take up the very same object, not make another of
    // the same kind.
    EXPECT_EQ(setting->controlSurface(), extended);
    EXPECT_NE(setting->settingsPanel(), nullptr);
    ASSERT_TRUE(collector.waitForRequests(opening + 3));
    // The walk to index 2 gives the first two events; the reopened page reports the surface it
    // found, so the last label comes twice.
    EXPECT_EQ(events(),
        (QStringList { "selectedSurface Mackie Control", "selectedSurface Mackie Control with Extender",
            "selectedSurface Mackie Control with Extender" }));
    // Showing a surface moves the combo box without creating anything.
    setting->setControlSurface(nullptr);
    EXPECT_EQ(setting->deviceCombo()->currentIndex(), 0);
    // Handing the setting a null surface leaves the model alone, unlike picking "None" with the
    // keys, which deletes the surface.
    EXPECT_EQ(surfaces().size(), 1);
    setting->setControlSurface(extended);
    EXPECT_EQ(surfaces().first(), extended);
}
