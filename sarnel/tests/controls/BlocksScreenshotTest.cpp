// A deck row put together from the building blocks, as a designer sees it: a linear-layout
// view holding a drop-down, a drop zone bound to a generated project's convolution reverb and a
// unit under an overlay stopped halfway through its fade. Written to the build folder.
#include "Controls/DataDropWidget.h"
#include "Controls/DropdownGraphicsWidget.h"
#include "Controls/ExpandingGraphicsViewWithLinearLayout.h"
#include "Controls/FadingGraphicsItem.h"
#include "Controls/GraphicsLinearLayout.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "ControlsTestSupport.h"
#include "Model/ConvolutionReverbEffect.h"
#include "Model/NewObject.h"
#include "TimerWithTimeElapsed.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A framed panel of the given size that paints a dark rounded box, as deck units do.
class Panel : public QGraphicsWidget
{
public:
    Panel(qreal width, qreal height, const QColor& fill)
        : mFill(fill)
    {
        setPreferredSize(width, height);
        setMinimumSize(width, height);
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor(90, 90, 90), 1));
        painter->setBrush(mFill);
        painter->drawRoundedRect(rect().adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

private:
    QColor mFill;
};

} // namespace

TEST_F(ControlsTest, AScreenshotShowsALinearLayoutViewWithADropDownADropZoneAndAFadingOverlay)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const ManagedObjectPtr held = createNewObject(event, QStringLiteral("ConvolutionReverbEffect"));
    auto* reverb = qobject_cast<ConvolutionReverbEffect*>(held.data());
    ASSERT_NE(reverb, nullptr);

    QWidget window;
    window.setStyleSheet(QStringLiteral("background: #2b2b2b;"));
    auto* column = new QVBoxLayout(&window);
    auto* row = new ExpandingGraphicsViewWithLinearLayout(Qt::Horizontal);
    row->setFrameShape(QFrame::NoFrame);
    row->setBackgroundBrush(QColor(43, 43, 43));
    row->setFixedHeight(108);
    row->layout()->setContentsMargins(6, 6, 6, 6);
    row->layout()->setSpacing(8);
    column->addWidget(row);

    // The drop-down of a unit's mode.
    auto* modePanel = new Panel(130, 96, QColor(60, 60, 60));
    auto* modeCaption = new SimpleLabelGraphicsItem(QStringLiteral("Mode"), modePanel);
    modeCaption->setColor(QColor(220, 220, 220));
    modeCaption->setGeometry(10, 10, 110, 16);
    auto* dropdown = new DropdownGraphicsWidget(modePanel);
    for (const char* item : { "Hall", "Room", "Plate" })
        dropdown->addItem(QString::fromLatin1(item));
    dropdown->setCurrentIndex(1);
    dropdown->setGeometry(10, 34, 110, 20);
    row->layout()->addItem(modePanel);

    // The impulse response's drop zone, with a file dropped on it.
    auto* irPanel = new Panel(220, 96, QColor(60, 60, 60));
    auto* irCaption = new SimpleLabelGraphicsItem(QStringLiteral("Impulse Response"), irPanel);
    irCaption->setColor(QColor(220, 220, 220));
    irCaption->setGeometry(10, 10, 200, 16);
    auto* zoneBox = new QGraphicsRectItem(10, 34, 200, 50, irPanel);
    zoneBox->setPen(QPen(QColor(140, 140, 140), 1, Qt::DashLine));
    zoneBox->setBrush(QColor(40, 40, 40));
    auto* zone = new DataDropWidget(irPanel);
    zone->setGeometry(10, 34, 200, 50);
    zone->setFilePatterns({ QStringLiteral("*.wav") });
    zone->setPathAccessor(new PropertyAccessor(reverb, "impulseFilePath"));
    zone->setDataAccessor(new PropertyAccessor(reverb, "originalIR"));
    auto* fileLabel = new SimpleLabelGraphicsItem(irPanel);
    fileLabel->setColor(QColor(120, 200, 255));
    fileLabel->setGeometry(14, 50, 192, 16);
    QObject::connect(zone->pathAccessor(), &PropertyAccessor::valueChanged, fileLabel,
        [fileLabel](const QVariant& path) { fileLabel->setText(QFileInfo(path.toString()).fileName()); });
    row->layout()->addItem(irPanel);
    const QString impulse = QDir(files.path()).filePath(QStringLiteral("Cathedral.wav"));
    {
        QFile out(impulse);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(4096, '\x10'));
    }
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(impulse) });
    QGraphicsSceneDragDropEvent dropped(QEvent::GraphicsSceneDrop);
    dropped.setMimeData(&data);
    dropped.setProposedAction(Qt::CopyAction);
    row->scene()->sendEvent(zone, &dropped);
    ASSERT_EQ(reverb->impulseFilePath(), impulse);

    // A bypassed unit: its overlay halfway through fading out, on a clock the test holds.
    auto* unit = new Panel(130, 96, QColor(70, 110, 160));
    auto* unitCaption = new SimpleLabelGraphicsItem(QStringLiteral("Bypassed"), unit);
    unitCaption->setColor(Qt::white);
    unitCaption->setGeometry(10, 10, 110, 16);
    auto* overlay = new FadingGraphicsItem(unit);
    // The overlay covers the unit as the row sizes it.
    QObject::connect(unit, &QGraphicsWidget::geometryChanged, overlay,
        [unit, overlay] { overlay->setRect(unit->rect()); });
    row->layout()->addItem(unit);

    TimerWithTimeElapsed* timer = FadingGraphicsItem::animationTimer();
    qint64 now = 5000;
    timer->setClock([&now] { return now; });
    overlay->setFadedOut(true);
    QSignalSpy ticked(timer, &TimerWithTimeElapsed::timeout);
    ASSERT_TRUE(ticked.wait(10000));
    now += 100; // a quarter of the 400 ms fade: 0.4375 of the way
    ASSERT_TRUE(ticked.wait(10000));
    timer->setClock(nullptr);
    const double opacity = overlay->currentValue();
    EXPECT_NEAR(opacity, 0.4375, 1e-9);
    // Stop it there for the picture.
    QObject::disconnect(timer, nullptr, overlay, nullptr);

    window.resize(560, 130);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QString folder
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../screenshots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(shot.save(QDir(folder).filePath(QStringLiteral("building_blocks.png"))));

    // The view takes its content's width: three panels, their spacing and the margins.
    EXPECT_EQ(row->width(), 6 + 130 + 8 + 220 + 8 + 130 + 6);
    const QPoint origin = row->mapTo(&window, QPoint());
    const auto at
        = [&](qreal x, qreal y) { return QColor(shot.pixel(origin + row->mapFromScene(QPointF(x, y)))); };
    // The drop-down's grey face with its rim.
    const QColor face = at(6 + 10 + 4, 6 + 34 + 10);
    EXPECT_GE(face.red(), 169);
    EXPECT_LE(face.red(), 181);
    // The unit under the overlay: its blue mixed toward black by 178/255 of the opacity.
    const QColor under = at(6 + 130 + 8 + 220 + 8 + 60, 6 + 80);
    const double w = 178.0 / 255.0 * opacity;
    EXPECT_NEAR(under.red(), 70 * (1 - w), 2);
    EXPECT_NEAR(under.blue(), 160 * (1 - w), 2);
    EXPECT_EQ(fileLabel->text(), QStringLiteral("Cathedral.wav"));
}
