#include "PanelsTestSupport.h"

#include "Framework/SelectionTint.h"
#include "Panels/EventPropertiesEditor.h"
#include "Panels/KeyValueEntryWidget.h"
#include "Panels/PropertyEntryWidget.h"
#include "Panels/UserPropertyEditor.h"

#include <QHBoxLayout>
#include <QSignalSpy>

#include <cmath>

namespace {

// The colour at the entry's centre row, a few pixels in from its left edge (clear of text).
QRgb fillOf(QWidget* entry)
{
    const QImage image = entry->grab().toImage();
    return image.pixel(3, image.height() / 2);
}

QRgb rgbOf(const QColor& color)
{
    return color.rgba();
}

} // namespace

class PropertyEntryWidgetTest : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        host = new QWidget;
        host->setFixedWidth(200);
        auto* layout = new QHBoxLayout(host);
        entry = new PropertyEntryWidget(host);
        other = new PropertyEntryWidget(host);
        layout->addWidget(entry);
        layout->addWidget(other);
        showPane(host, entry);
        entry->setText(QStringLiteral("loud"));
        entry->updateSizeHint();
    }

    void startEditing(PropertyEntryWidget* target)
    {
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_TRUE(target->isEditing());
        ASSERT_TRUE(target->lineEdit()->hasFocus());
    }

    QWidget* host = nullptr;
    PropertyEntryWidget* entry = nullptr;
    PropertyEntryWidget* other = nullptr;
};

TEST_F(PropertyEntryWidgetTest, AnEmptyEntryShowsTheEditCursorAndATextEntryDoesNot)
{
    const QPixmap cursor(QStringLiteral(":/Tags/EditCursor.png"));
    ASSERT_FALSE(cursor.isNull());
    other->resize(40, 20);
    const QImage empty = other->grab().toImage();
    const QColor base = QColor::fromRgba(fillOf(other));
    // The cursor's ink lies at the centre of the entry, where nothing else is drawn.
    const QPoint centre((other->width() - cursor.width()) / 2 + cursor.width() / 2,
        (other->height() - cursor.height()) / 2 + cursor.height() / 2);
    EXPECT_LT(empty.pixelColor(centre).lightness(), base.lightness() - 60);
    other->setText(QStringLiteral("x"));
    other->resize(40, 20);
    const QImage labelled = other->grab().toImage();
    EXPECT_NE(labelled.pixelColor(centre), empty.pixelColor(centre));
}

TEST_F(PropertyEntryWidgetTest, EditingKeysEmitTheirSignals)
{
    QSignalSpy accepted(entry, &PropertyEntryWidget::accepted);
    QSignalSpy rejected(entry, &PropertyEntryWidget::rejected);
    QSignalSpy forwards(entry, &PropertyEntryWidget::moveFocusForwards);
    QSignalSpy backwards(entry, &PropertyEntryWidget::moveFocusBackwards);

    // Tab, Return, Enter and Space move on and are never typed.
    startEditing(entry);
    for (Qt::Key k : { Qt::Key_Tab, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space })
        QTest::keyClick(entry->lineEdit(), k);
    EXPECT_EQ(forwards.count(), 4);
    EXPECT_EQ(entry->lineEdit()->text(), "loud");

    // Backspace moves back only from an empty line and only when not auto-repeated.
    entry->lineEdit()->clear();
    QTest::sendKeyEvent(QTest::Press, entry->lineEdit(), Qt::Key_Backspace, QString(), {}, 0);
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(entry->lineEdit(), &repeated);
    EXPECT_EQ(backwards.count(), 1);
    QTest::keyClick(entry->lineEdit(), Qt::Key_Backtab);
    EXPECT_EQ(backwards.count(), 2);

    // Escape puts the stored text back and ends the edit, which reports the old text.
    type(QStringLiteral("quiet"));
    QTest::keyClick(entry->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(entry->isEditing());
    EXPECT_TRUE(entry->wasCancelled());
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(entry->lineEdit()->text(), "loud");
    EXPECT_EQ(entry->text(), "loud");

    // Emptied and left: rejected.
    startEditing(entry);
    EXPECT_FALSE(entry->wasCancelled());
    entry->lineEdit()->clear();
    other->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(accepted.count(), 1);
    // The stored text changes only through setText.
    EXPECT_EQ(entry->text(), "loud");
}

TEST_F(PropertyEntryWidgetTest, ARightClickAsksForTheMenuWithoutEditing)
{
    QSignalSpy menu(entry, &QWidget::customContextMenuRequested);
    QTest::mousePress(entry, Qt::RightButton, {}, QPoint(4, 4));
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(4, 4), entry->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(entry, &request);
    EXPECT_EQ(menu.count(), 1);
    EXPECT_FALSE(entry->isEditing());
}

TEST_F(PropertyEntryWidgetTest, AnEntryWithoutEquivalentsIsFilledWithTheUntintedBase)
{
    entry->resize(entry->sizeHint());
    const QColor base = entry->palette().color(QPalette::Base);
    EXPECT_EQ(base, QColor(0xeb, 0xeb, 0xeb));
    EXPECT_EQ(fillOf(entry), rgbOf(base));
    EXPECT_NE(selectionTint(base, true), base);
}

TEST_F(PropertyEntryWidgetTest, TheSizeHintFollowsTheTextAndTheSection)
{
    const QFontMetricsF metrics(entry->font());
    const int text = int(std::ceil(metrics.horizontalAdvance("loud")));
    EXPECT_EQ(entry->sizeHint(), QSize(text + 12, int(std::ceil(metrics.height())) + 8));
    entry->roundedLeft = false;
    entry->updateSizeHint();
    EXPECT_EQ(entry->sizeHint().width(), text + 10);
    // A label exactly as wide as its hint shows its whole text.
    entry->resize(entry->sizeHint());
    EXPECT_EQ(entry->fontMetrics().elidedText("loud", Qt::ElideRight, entry->width() - 10), "loud");
    // Never wider than the parent less 10.
    entry->setText(QString(80, QLatin1Char('w')));
    EXPECT_EQ(entry->sizeHint().width(), host->width() - 10);
}

class KeyValueEntryTest : public PanelsTest
{
};

TEST_F(KeyValueEntryTest, TheValueKeepsEightyPixelsWhileALongKeyGivesWay)
{
    auto* section = new QWidget;
    section->setFixedWidth(200);
    auto* pair = new KeyValueEntryWidget(section);
    showPane(section, pair);
    pair->keyEntry()->setText(QString(60, QLatin1Char('k')));
    pair->valueEntry()->setText(QString(60, QLatin1Char('v')));
    const int available = 200 - 10;
    EXPECT_EQ(pair->valueEntry()->sizeHint().width(), 80);
    EXPECT_EQ(pair->keyEntry()->sizeHint().width(), available - 80);
    // A short value keeps its own width and leaves the rest to the key.
    pair->valueEntry()->setText(QStringLiteral("1"));
    // No narrower than its minimum, the hint of "X".
    const int shortValue = std::max(pair->valueEntry()->textSizeHint(QStringLiteral("1")).width(),
        pair->valueEntry()->minimumSizeHint().width());
    EXPECT_EQ(pair->valueEntry()->sizeHint().width(), shortValue);
    EXPECT_EQ(pair->keyEntry()->sizeHint().width(), available - shortValue);
}

class EntryTintTest : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        for (Event* each : events) {
            properties << addProperty(each, QStringLiteral("Surface"), QStringLiteral("Gravel"));
            edit([&] { each->addTag(QStringLiteral("loud")); });
        }
        pane = new EventPropertiesEditor;
        showPane(pane, pane);
        showEvent(events.first());
        settle();
    }

    KeyValueEntryWidget* shownPair() const
    {
        return pane->frame()->userPropertyEditor()->pairs().value(0);
    }

    EventPropertiesEditor* pane = nullptr;
    QList<UserProperty*> properties;
};

TEST_F(EntryTintTest, EntriesAreTintedWhileBulkEditedAndAValueOnlyWhileItIsShared)
{
    KeyValueEntryWidget* pair = shownPair();
    ASSERT_NE(pair, nullptr);
    const QColor keyBase = pair->keyEntry()->palette().color(QPalette::Base);
    const QColor valueBase = pair->valueEntry()->palette().color(QPalette::Base);
    EXPECT_EQ(fillOf(pair->keyEntry()), rgbOf(keyBase));
    EXPECT_EQ(fillOf(pair->valueEntry()), rgbOf(valueBase));

    bulkEditAll();
    ASSERT_TRUE(equivalentsReady(properties.first(), UserProperty::staticMetaObject, 2));
    settle();
    EXPECT_EQ(fillOf(pair->keyEntry()), rgbOf(selectionTint(keyBase, true)));
    EXPECT_EQ(fillOf(pair->valueEntry()), rgbOf(selectionTint(valueBase, true)));

    // Another event's value changes: the value is no longer shared, the key still is.
    edit([&] { properties.at(2)->setValue(QStringLiteral("Mud")); });
    settle();
    EXPECT_EQ(fillOf(pair->valueEntry()), rgbOf(valueBase));
    EXPECT_EQ(fillOf(pair->keyEntry()), rgbOf(selectionTint(keyBase, true)));
    edit([&] { properties.at(2)->setValue(QStringLiteral("Gravel")); });
    settle();
    EXPECT_EQ(fillOf(pair->valueEntry()), rgbOf(selectionTint(valueBase, true)));
}
