// The breadcrumb bar: visibility by crumb count, clicks on a crumb's arrow and on the corners
// beside it, clearing, crumb widths; and the object stack of the editor's bar: kinds, renames
// and objects that leave the project.
#include "EditorTestSupport.h"

#include "Editor/BreadcrumbsWidget.h"
#include "ManagedObjectValidityTracker.h"
#include "Mixer/MixerBreadcrumbsWidget.h"
#include "Model/Event.h"
#include "Model/Mixer.h"

#include <QFontMetrics>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

namespace {

// A solid pixmap of the given width, so the icon's share of a crumb's width is known exactly.
QIcon iconOfWidth(int width)
{
    QPixmap pixmap(width, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

TEST(BreadcrumbsTest, TheBarShowsOnlyWithSomethingToGoBackTo)
{
    QWidget host;
    auto* bar = new BreadcrumbsWidget(&host);
    // A child is visible only when its parent is, so the host is shown first. From then on
    // isVisible tells the bar's own decision.
    host.show();
    EXPECT_FALSE(bar->isVisible()) << "no crumbs";
    bar->pushCrumb(QStringLiteral("Root"));
    EXPECT_FALSE(bar->isVisible()) << "the root alone";
    bar->pushCrumb(QStringLiteral("Inner"));
    EXPECT_TRUE(bar->isVisible()) << "two crumbs";
    bar->popCrumb();
    EXPECT_FALSE(bar->isVisible()) << "back to the root";
    EXPECT_EQ(bar->height(), 22);
}

class FourCrumbs : public ::testing::Test
{
protected:
    // Pushes the crumbs before the host is shown and waits for exposure, so that the crumbs are
    // laid out when the tests click at points inside them. The host owns the bar and deletes it.
    void SetUp() override
    {
        bar = new BreadcrumbsWidget(&host);
        for (const char* text : { "Mixing Desk", "Footsteps", "Nested", "Inner" })
            names.append(bar->pushCrumb(QString::fromLatin1(text)));
        host.resize(600, 22);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // The texts of the popped crumbs, read while each is still alive.
    void followPops()
    {
        QObject::connect(bar, &BreadcrumbsWidget::crumbPopped, [this](CrumbWidget* crumb) { popped.append(crumb->text()); });
    }

    QWidget host;
    BreadcrumbsWidget* bar = nullptr;
    QList<CrumbWidget*> names;
    QStringList popped;
};

TEST_F(FourCrumbs, ClickingTheFirstArrowPopsTheThreeInnerCrumbsInnermostFirst)
{
    followPops();
    QSignalSpy cleared(bar, &BreadcrumbsWidget::crumbsCleared);
    // Half the bar's height of 22 and five pixels in, a point on the arrow itself and not in a
    // corner.
    QTest::mouseClick(names.first(), Qt::LeftButton, {}, QPoint(5, 11));
    EXPECT_EQ(popped, (QStringList { "Inner", "Nested", "Footsteps" }));
    // Going back to the root pops crumbs but is no clearing; that signal belongs to clear().
    EXPECT_EQ(cleared.count(), 0);
    ASSERT_EQ(bar->crumbs().size(), 1);
    EXPECT_EQ(bar->crumbs().first()->text(), QStringLiteral("Mixing Desk"));
}

// The corner next to an arrow's tip looks like part of the following crumb. A click there
// therefore counts for the third crumb, and one crumb is popped instead of two.
TEST_F(FourCrumbs, TheCornerBesideTheSecondArrowMakesTheThirdCurrent)
{
    CrumbWidget* second = names.at(1);
    // Top right corner: inside the crumb, outside its arrow.
    const QPoint corner(second->width() - 2, 1);
    // Guards the chosen point: were it inside the arrow, the click would select the second crumb
    // and test something else.
    ASSERT_FALSE(second->arrowShape().contains(QPointF(corner)));
    followPops();
    QTest::mouseClick(second, Qt::LeftButton, {}, corner);
    EXPECT_EQ(popped, QStringList { "Inner" });
    ASSERT_EQ(bar->crumbs().size(), 3);
    EXPECT_EQ(bar->crumbs().last()->text(), QStringLiteral("Nested"));
}

TEST_F(FourCrumbs, TheLastCrumbIgnoresClicks)
{
    followPops();
    QTest::mouseClick(names.last(), Qt::LeftButton, {}, QPoint(5, 11));
    EXPECT_TRUE(popped.isEmpty());
    EXPECT_EQ(bar->crumbs().size(), 4);
}

TEST(BreadcrumbsTest, ClearingPopsEveryCrumbThenAnnouncesOnce)
{
    BreadcrumbsWidget bar;
    for (int i = 0; i < 3; ++i)
        bar.pushCrumb(QString::number(i));
    // Both handlers write to one list, since two separate counts could not show that the
    // announcement comes after the last pop.
    QStringList order;
    QObject::connect(&bar, &BreadcrumbsWidget::crumbPopped, [&] { order.append(QStringLiteral("popped")); });
    QObject::connect(&bar, &BreadcrumbsWidget::crumbsCleared, [&] { order.append(QStringLiteral("cleared")); });
    bar.clear();
    EXPECT_EQ(order, (QStringList { "popped", "popped", "popped", "cleared" }));
    EXPECT_TRUE(bar.crumbs().isEmpty());
}

TEST(BreadcrumbsTest, ACrumbIsItsTextWidthPlusInsetsAndIcon)
{
    BreadcrumbsWidget bar;
    const QString text = QStringLiteral("Footsteps");
    const struct
    {
        const char* name;
        QIcon icon;
        int firstExtra;
        int otherExtra;
    } cases[] = {
        { "no icon", QIcon(), 31, 26 },
        { "16 px icon", iconOfWidth(16), 51, 46 },
    };
    for (const auto& c : cases) {
        // Empties the bar left by the previous row, so the next crumb is a first one again and
        // gets the wider inset.
        bar.clear();
        CrumbWidget* first = bar.pushCrumb(text, c.icon);
        CrumbWidget* second = bar.pushCrumb(text, c.icon);
        // Measured with the crumb's own font, so the expected widths hold whatever font the
        // machine provides.
        const int textWidth = QFontMetrics(first->font()).horizontalAdvance(text);
        EXPECT_EQ(first->width(), textWidth + c.firstExtra) << c.name;
        EXPECT_EQ(second->width(), textWidth + c.otherExtra) << c.name;
    }
}

class MixerBreadcrumbsTest : public EditorFrameTest
{
};

TEST_F(MixerBreadcrumbsTest, CrumbsNameTheirObjectsAndFollowRenames)
{
    MixerBreadcrumbsWidget bar;
    Event* event = newEvent();
    ASSERT_NE(event, nullptr);
    edit([&] { event->setName(QStringLiteral("Footsteps")); });
    QSignalSpy pushed(&bar, &MixerBreadcrumbsWidget::objectPushed);
    EXPECT_TRUE(bar.pushCrumbForManagedObject(mixer));
    EXPECT_TRUE(bar.pushCrumbForManagedObject(event));
    // Refused pushes return false, and the two counts below confirm that they neither signal nor
    // add a crumb.
    EXPECT_FALSE(bar.pushCrumbForManagedObject(event)) << "already on the stack";
    EXPECT_FALSE(bar.pushCrumbForManagedObject(workspace)) << "no crumb for other kinds";
    ASSERT_EQ(pushed.count(), 2);
    ASSERT_EQ(bar.crumbs().size(), 2);
    EXPECT_EQ(bar.crumbs().at(0)->text(), QStringLiteral("Mixing Desk"));
    EXPECT_EQ(bar.crumbs().at(1)->text(), QStringLiteral("Footsteps"));
    EXPECT_FALSE(bar.crumbs().at(1)->icon().isNull());

    // The crumb takes the new name through the object's change; nothing is pushed again.
    edit([&] { event->setName(QStringLiteral("Gunshot")); });
    EXPECT_EQ(bar.crumbs().at(1)->text(), QStringLiteral("Gunshot"));
}

TEST_F(MixerBreadcrumbsTest, AnObjectThatTurnsInvalidLeavesWithEverythingAboveIt)
{
    MixerBreadcrumbsWidget bar;
    Event* outer = newEvent();
    Event* inner = newEvent();
    ASSERT_TRUE(bar.pushCrumbForManagedObject(mixer));
    ASSERT_TRUE(bar.pushCrumbForManagedObject(outer));
    ASSERT_TRUE(bar.pushCrumbForManagedObject(inner));
    // Records the objects in the order they leave: the inner event is on top and goes before the
    // outer one that failed.
    QList<ManagedObject*> popped;
    QObject::connect(&bar, &MixerBreadcrumbsWidget::objectPopped, [&](ManagedObject* object) { popped.append(object); });

    // The signal is sent straight from the shared tracker, so the bar reacts as it would to a real
    // failure although the event itself is untouched.
    emit ManagedObjectValidityTracker::instance()->validationFailedFor(outer);
    EXPECT_EQ(popped, (QList<ManagedObject*> { inner, outer }));
    EXPECT_EQ(bar.objects(), (QList<ManagedObject*> { mixer }));
    EXPECT_EQ(bar.crumbs().size(), 1);

    // The inner event already left together with the outer one, so this later signal must find
    // nothing and leave the mixer's crumb in place.
    emit ManagedObjectValidityTracker::instance()->validationFailedFor(inner);
    EXPECT_EQ(bar.objects().size(), 1) << "an object not on the stack changes nothing";
}

} // namespace
