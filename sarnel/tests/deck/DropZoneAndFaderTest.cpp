// The deck's data drop zone (its three looks and texts) and its small fader with the round
// handle.
#include "DeckTestSupport.h"
#include "DescribedObject.h"

#include "AutomatablePropertyAccessor.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/FaderBase.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DataDropControl.h"
#include "Deck/DeckFaderControl.h"
#include "Deck/DialControl.h"
#include "Model/DataPropertyDescriptor.h"
#include "Model/MixerMaster.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

namespace {

// One DescribedObject stands behind the control. The tests write its members directly, which emits
// no change signal, and then ask the zone for its text again, so they check what the zone derives
// from the current path and bytes.
class DropZoneTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        control = new DataDropControl;
        scene->addItem(control);
        control->setPos(20, 20);
        control->resize(control->preferredSize());
        // Comes before the accessors are bound, because the control's caption is taken from this
        // descriptor. The object becomes its parent and so deletes it.
        object.addDescriptor("bytes", new DataPropertyDescriptor(QStringLiteral("Preset")));
        // The zone gets an accessor each for the path and the data, and the control around it
        // another one for the data.
        control->dropZone()->setPathAccessor(new PropertyAccessor(&object, "path"));
        control->dropZone()->setDataAccessor(new PropertyAccessor(&object, "bytes"));
        control->setPropertyAccessor(new PropertyAccessor(&object, "bytes"));
        // Handles pending events before a test measures the zone or grabs its picture.
        QCoreApplication::processEvents();
    }

    double zoneWidth() const { return control->dropZone()->rect().width(); }
    // The text depends on the width it may take, so the tests pass the zone's real one.
    QString shown() const { return control->dropZone()->displayText(zoneWidth()); }
    QColor zonePixel()
    {
        const QImage image = grab();
        // A point near the lower left corner, 8 in from the side and 4 above the bottom, where the
        // fill shows rather than the outline.
        return image.pixelColor(view->mapFromScene(control->dropZone()->mapToScene(8, control->dropZone()->rect().height() - 4)));
    }

    DescribedObject object;
    DataDropControl* control = nullptr;
};

TEST_F(DropZoneTest, TheZoneShowsItsThreeStates)
{
    EXPECT_EQ(control->captionLabel()->text(), QStringLiteral("Preset"));
    EXPECT_EQ(control->size(), QSizeF(90, 69));
    EXPECT_EQ(shown(), QStringLiteral("Drop file here"));
    EXPECT_EQ(zonePixel(), QColor(0x1a, 0x1a, 0x1a)) << "an empty zone is filled";

    const QString first = QStringLiteral("abcd");
    // 4 + 1020 bytes are exactly 1024. The spaces vanish when white space is simplified, so the
    // text is short and an ellipsis can come only from the byte count, not from the width.
    const QByteArray exactly = first.toUtf8() + QByteArray(1020, ' ');
    const QByteArray wide(1025, 'w');
    const struct
    {
        const char* name;
        QByteArray data;
        QString expected;
    } cases[] = {
        {"1024 bytes: no ellipsis", exactly, QStringLiteral("\"abcd\"")},
        {"1025 bytes that fit: an ellipsis", exactly + "x", QStringLiteral("\"abcd\u2026\"")},
        {"white space simplified", QByteArray("  a \n\t b  "), QStringLiteral("\"a b\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        object.bytes = c.data;
        EXPECT_EQ(shown(), c.expected);
    }
    // Too wide even at 1024 bytes: only the elision's own ellipsis.
    object.bytes = wide;
    const QString elided = shown();
    EXPECT_TRUE(elided.startsWith(QStringLiteral("\"www"))) << elided.toStdString();
    EXPECT_TRUE(elided.endsWith(QStringLiteral("\u2026\""))) << elided.toStdString();
    // Both limits are exceeded here, the bytes and the width, and the two ellipses must not pile
    // up.
    EXPECT_EQ(elided.count(QChar(0x2026)), 1);
    QFont font;
    font.setPixelSize(10);
    // The quotation marks count towards the width as well.
    EXPECT_LE(QFontMetricsF(font).horizontalAdvance(elided), zoneWidth());

    // A path: its beginning and file name stay, the middle goes.
    object.path = QStringLiteral("/home/designer/projects/weather/presets/very/deep/folder/storm-heavy.agp");
    // The bytes still hold the 1025 letters, so this also shows that a path goes before the data
    // in the text.
    const QString path = shown();
    EXPECT_TRUE(path.startsWith(QStringLiteral("/h"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("agp"))) << path.toStdString();
    EXPECT_TRUE(path.contains(QChar(0x2026))) << path.toStdString();
    // Needed because the path was written without a signal that could ask for a repaint.
    control->dropZone()->update();
    EXPECT_NE(zonePixel(), QColor(0x1a, 0x1a, 0x1a)) << "a set file leaves only the outline";
}

TEST_F(DropZoneTest, AFileSetsBothPropertiesAndClearingEmptiesThemAsOneStep)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("storm.agp"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("rain and thunder");
    // Flushes the buffered bytes to the disk, otherwise the zone could read an empty file.
    out.close();
    ASSERT_TRUE(control->dropZone()->setDataFromFile(file));
    EXPECT_EQ(object.path, file);
    EXPECT_EQ(object.bytes, QByteArray("rain and thunder"));

    // The caller owns the menu. It is never opened, so nothing blocks waiting for a choice.
    const std::unique_ptr<QMenu> menu(control->dropZone()->createContextMenu());
    QAction* clear = nullptr;
    for (QAction* action : menu->actions()) {
        // The entry is found by its text; if the label changes, the test stops at the assertion
        // below.
        if (action->text() == QStringLiteral("Clear Data"))
            clear = action;
    }
    ASSERT_NE(clear, nullptr);
    clear->trigger();
    EXPECT_TRUE(object.path.isEmpty());
    EXPECT_TRUE(object.bytes.isEmpty());
    EXPECT_EQ(shown(), QStringLiteral("Drop file here"));
}

// SetUp leaves the fader unbound but gives it its context, and each test then binds the property
// it needs, since the binding itself is part of what is tested.
class DeckFaderTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        control = new DeckFaderControl;
        scene->addItem(control);
        control->setPos(40, 20);
        control->resize(40, 150);
        control->setContext(editorContext, ControlContext::SnapshotInView);
    }

    DeckFaderControl* control = nullptr;
};

TEST_F(DeckFaderTest, BindingNamesTheFaderAndAnEmptyBindingLeavesItBlank)
{
    control->setPropertyAccessor(bus->createPropertyAccessor("volume", nullptr));
    EXPECT_EQ(control->captionLabel()->text(), QStringLiteral("Volume"));
    EXPECT_NE(control->fader()->descriptor(), nullptr);
    // Handle and label share one accessor, which has the label as its parent. Unbinding therefore
    // has to clear both, as the end of this test checks.
    EXPECT_EQ(control->valueLabel()->propertyAccessor(), control->handle()->propertyAccessor());
    EXPECT_EQ(control->handle()->propertyAccessor()->parent(), control->valueLabel()) << "the value label owns it";

    // A caption set by hand lasts until the next binding.
    control->setCaption(QStringLiteral("L"));
    EXPECT_EQ(control->captionLabel()->text(), QStringLiteral("L"));
    control->setPropertyAccessor(bus->createPropertyAccessor("pitch", nullptr));
    EXPECT_EQ(control->captionLabel()->text(), QStringLiteral("Pitch")) << "a new binding names it again";

    control->setPropertyAccessor(nullptr);
    EXPECT_TRUE(control->captionLabel()->text().isEmpty());
    EXPECT_EQ(control->fader()->descriptor(), nullptr);
    EXPECT_EQ(control->valueLabel()->propertyAccessor(), nullptr);
    EXPECT_EQ(control->handle()->propertyAccessor(), nullptr);
}

TEST_F(DeckFaderTest, TheHandleIsWhiteOnAnEnabledFaderAndGreyOtherwise)
{
    control->setPropertyAccessor(bus->createPropertyAccessor("volume", nullptr));
    LFEFaderHandle* handle = control->handle();
    EXPECT_EQ(handle->size(), QSizeF(14, 14));
    EXPECT_EQ(handle->currentColor(), QColor(Qt::white));
    control->fader()->setEnabled(false);
    // rgb() leaves out the alpha value, so only the shade of grey is compared.
    EXPECT_EQ(handle->currentColor().rgb(), QColor(31, 31, 31).rgb());
    // An explicit colour replaces the grey while the fader is disabled, and enabling it brings
    // back the white.
    handle->setColor(QColor(200, 10, 10));
    EXPECT_EQ(handle->currentColor(), QColor(200, 10, 10));
    control->fader()->setEnabled(true);
    EXPECT_EQ(handle->currentColor(), QColor(Qt::white));
}

TEST_F(DeckFaderTest, OutsideTheSnapshotTheHandleShowsTheScopeOutline)
{
    // The new snapshot does not hold the master volume, so the fader is out of scope as soon as it
    // is bound.
    editorContext->setSnapshotInView(newSnapshot());
    control->setPropertyAccessor(mixer->masterBus()->createPropertyAccessor("volume", nullptr));
    EXPECT_FALSE(control->handle()->isInScope());
    // The circle is not painted: its centre shows what lies under the handle.
    const QImage image = grab();
    // Computed once and used for both pictures, so the handle must stay where it is when the
    // property is scoped in.
    const QPoint centre = view->mapFromScene(control->handle()->mapToScene(control->handle()->rect().center()));
    EXPECT_NE(image.pixelColor(centre), QColor(Qt::white));
    control->handle()->propertyAccessor()->scopeIn();
    EXPECT_TRUE(control->handle()->isInScope());
    EXPECT_EQ(grab().pixelColor(centre), QColor(Qt::white));
}

// A clicked handle takes the keyboard: Up raises the bound volume and Down lowers it, the handle
// going with the value.
TEST_F(DeckFaderTest, AClickedHandleMovesItsValueByTheArrowKeys)
{
    control->setPropertyAccessor(bus->createPropertyAccessor("volume", nullptr));
    // Key events and focus need an active window.
    QApplication::setActiveWindow(view.get());
    LFEFaderHandle* handle = control->handle();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(handle->sceneBoundingRect().center()));
    ASSERT_TRUE(handle->hasFocus()) << "a click gives the handle the keyboard";
    // Multiplying by the direction lets one pair of checks serve both keys. If Down changes the
    // volume by -1, the product with -1 is 1 and thus positive. The y coordinate grows downwards,
    // so its product has the opposite sign.
    for (const auto& [key, direction] : { std::make_pair(Qt::Key_Down, -1), std::make_pair(Qt::Key_Up, 1) }) {
        const float before = bus->volume();
        const qreal shown = handle->pos().y();
        QTest::keyClick(view.get(), key);
        EXPECT_GT((bus->volume() - before) * direction, 0.0f) << key;
        EXPECT_LT((handle->pos().y() - shown) * direction, 0.0) << key;
    }
}

} // namespace
