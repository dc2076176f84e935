// The nested-event display of the deck: the nested event's path and length, and a miniature of
// its timeline that follows renames, moves and instrument changes.
#include "EventEditorTestSupport.h"

#include "Controls/SimpleLabelGraphicsItem.h"
#include "EventEditor/EventSoundDeckWidget.h"
#include "Model/EventSound.h"
#include "Model/GameParameter.h"

#include <QGraphicsScene>
#include <QGraphicsView>

namespace {

// Checks a deck widget that shows one event played inside another, through its two labels and
// through pixels of its drawing. SetUp builds the playing event, the nested one and the sound
// joining them, then puts the widget in an exposed 500 by 120 view. Each test fills the nested
// event, binds the sound with setEventSound() and reads the labels or a grab(). Later edits are
// made without binding again, so the widget has to notice them itself.
class EventSoundDeckWidgetTest : public EventEditorTest
{
protected:
    void SetUp() override
    {
        EventEditorTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be asked for here before its objects are used.
        ASSERT_FALSE(HasFatalFailure());
        nested = newEvent(QStringLiteral("Nested"));
        ASSERT_NE(nested, nullptr);
        sound = player(event, nested);
        ASSERT_NE(sound, nullptr);
        scene = new QGraphicsScene(0, 0, 500, 120);
        display = new EventSoundDeckWidget;
        scene->addItem(display);
        display->setGeometry(QRectF(0, 0, 500, 120));
        port = std::make_unique<QGraphicsView>(scene);
        // The view becomes the scene's parent, and the scene owns the display, so resetting port
        // frees all three.
        scene->setParent(port.get());
        port->setFrameShape(QFrame::NoFrame);
        port->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        port->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        port->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        port->resize(500, 120);
        port->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(port.get()));
    }

    void TearDown() override
    {
        // The view goes first, and the scene and display with it, so the widget is gone before the
        // base class tears down its own state.
        port.reset();
        EventEditorTest::TearDown();
    }

    // A single sound on the nested event's first track and timeline.
    SingleSound* nestedInstrument(double start, double length)
    {
        SingleSound* sound = instrument(nested->groupTracks().first(), start, length);
        // Only sounds on the nested event's timeline are drawn, so the parameter is set
        // explicitly, in an edit of its own after the sound is made.
        if (sound)
            edit([&] { sound->setParameter(nested->timeline()); });
        return sound;
    }

    QImage grab() const
    {
        // Pending updates are handled first so that the picture reflects the latest edit.
        QCoreApplication::processEvents();
        return port->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Whether the pixel shows an instrument bar (grey) rather than the dark lane background.
    static bool isBar(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) > 90; }

    // The vertical middle of lane `index` of the miniature (18 px label rows, 2 px inset).
    int laneMiddle(int index) const
    {
        const int lanes = int(nested->audioTracks().size());
        // The lanes share the 80 pixels left between the two label rows and insets. With two lanes
        // each is 40 high, so lane 0 has its middle at y = 40 and lane 1 at y = 80.
        const double h = (120 - 36 - 4) / double(lanes);
        return int(20 + h * index + h / 2);
    }

    Event* nested = nullptr;
    EventSound* sound = nullptr;
    QGraphicsScene* scene = nullptr;
    EventSoundDeckWidget* display = nullptr;
    std::unique_ptr<QGraphicsView> port;
};

TEST_F(EventSoundDeckWidgetTest, ShowsThePathLengthAndTimelineOfTheNestedEvent)
{
    // The 15 s instrument sets the timeline's length, so x = 480 of 500 lies at about 14.4 s,
    // still inside the bar. Were the outer event's sound counted, the length would not read 15 s.
    SingleSound* first = nestedInstrument(0.0, 15.0);
    ASSERT_NE(first, nullptr);
    // A sound of the playing event itself is never drawn: only the nested event's.
    ASSERT_NE(instrument(event->groupTracks().first(), 15.0, 15.0), nullptr);
    display->setEventSound(sound);
    EXPECT_EQ(display->event(), nested);
    EXPECT_EQ(display->nameLabel()->text(), QStringLiteral("event:/Nested"));
    EXPECT_EQ(display->lengthLabel()->text(), QStringLiteral("00:15.000"));

    const QImage image = grab();
    const int y = laneMiddle(0);
    EXPECT_TRUE(isBar(image, 100, y));
    EXPECT_TRUE(isBar(image, 480, y)) << "the one instrument fills the timeline";
    // The panel's corners are black, the label rows too.
    EXPECT_EQ(qGray(image.pixel(250, 8)), 0);

    display->setEventSound(nullptr);
    EXPECT_EQ(display->event(), nullptr);
    EXPECT_TRUE(display->nameLabel()->text().isEmpty());
    EXPECT_TRUE(display->lengthLabel()->text().isEmpty());
    EXPECT_FALSE(isBar(grab(), 100, y));
}

TEST_F(EventSoundDeckWidgetTest, OnlyTimelineInstrumentsAreDrawn)
{
    GameParameter* speed = nullptr;
    edit([&] {
        ManagedObjectPtr made = createNewObject(nested, QStringLiteral("GameParameter"));
        held.append(made);
        speed = qobject_cast<GameParameter*>(made.data());
        ASSERT_NE(speed, nullptr);
        speed->setNameAndRange(QStringLiteral("Speed"), 0.0, 10.0);
        nested->insertParameter(nested->parameters().size(), speed);
    });
    // The ASSERT inside the lambda leaves only the lambda, so the pointer is checked again before
    // the test goes on.
    ASSERT_NE(speed, nullptr);
    SingleSound* onSpeed = nestedInstrument(0.0, 10.0);
    ASSERT_NE(onSpeed, nullptr);
    // The sound moves from the timeline to Speed before the widget is bound. It covers the whole 0
    // to 10 range there, so a bar drawn by mistake would show at x = 100.
    edit([&] { onSpeed->setParameter(speed); });
    display->setEventSound(sound);
    // An empty timeline: its length reads 0.
    EXPECT_EQ(display->lengthLabel()->text(), QStringLiteral("00:00.000"));
    EXPECT_FALSE(isBar(grab(), 100, laneMiddle(0)));
}

TEST_F(EventSoundDeckWidgetTest, FollowsRenamesMovesAndInstrumentChanges)
{
    ASSERT_NE(nestedInstrument(0.0, 10.0), nullptr);
    // The two instruments make a 30 s timeline, so x = 250 of 500 stands for 15 s, the middle of
    // the gap.
    ASSERT_NE(nestedInstrument(20.0, 10.0), nullptr);
    display->setEventSound(sound);
    const int y = laneMiddle(0);
    EXPECT_FALSE(isBar(grab(), 250, y)) << "the gap from 10 s to 20 s";

    edit([&] { nested->setName(QStringLiteral("Thunder")); });
    EXPECT_EQ(display->nameLabel()->text(), QStringLiteral("event:/Thunder"));
    Folder* weather = newFolder(QStringLiteral("Weather"), masterEvents());
    ASSERT_NE(weather, nullptr);
    edit([&] { weather->addItem(nested); });
    EXPECT_EQ(display->nameLabel()->text(), QStringLiteral("event:/Weather/Thunder"));

    ASSERT_NE(nestedInstrument(10.0, 10.0), nullptr);
    EXPECT_TRUE(isBar(grab(), 250, y)) << "an added instrument repaints the miniature";
    // A single undo has to bring the gap back, although the helper makes the sound and sets its
    // parameter in separate calls.
    undoStack()->undo();
    EXPECT_FALSE(isBar(grab(), 250, y));

    // Another sound rebinds the widget: the old event's renames no longer reach it.
    Event* other = newEvent(QStringLiteral("Other"));
    EventSound* second = player(event, other);
    display->setEventSound(second);
    edit([&] { nested->setName(QStringLiteral("Rain")); });
    EXPECT_EQ(display->nameLabel()->text(), QStringLiteral("event:/Other"));
}

TEST_F(EventSoundDeckWidgetTest, ALongPathIsShortenedInTheMiddle)
{
    // The path is 210 characters long, far too wide for the label. Finding both its start and its
    // END around the ellipsis rules out cutting at either end.
    edit([&] { nested->setName(QString(200, QLatin1Char('x')) + QStringLiteral("END")); });
    display->setEventSound(sound);
    const QString shown = display->nameLabel()->shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("event:/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("END"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
}

} // namespace
