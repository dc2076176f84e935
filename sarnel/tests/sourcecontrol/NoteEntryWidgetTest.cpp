// The growing note field: its hint and edit cursor while empty, and a size that follows the
// text up to its maximum width.
#include "SourceControl/NoteEntryWidget.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with the field and a line edit to take the focus from it.
class NoteEntryWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // Transparent over the field's own background, as the tool's style sheets make it.
        entry = new NoteEntryWidget(QStringLiteral("QTextEdit { background: transparent; border: none; }"), 10, 4);
        other = new QLineEdit;
        layout->addWidget(entry);
        layout->addWidget(other);
        layout->addStretch();
        window->resize(400, 300);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        other->setFocus();
        QCoreApplication::processEvents();
    }

    void focusEntry()
    {
        QTest::mouseClick(entry->textEdit()->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
        entry->textEdit()->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }
    void focusElsewhere()
    {
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    QImage grab() { return entry->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
    // The field and its text edit over nothing, without the window's background.
    static QImage ownPainting(QWidget& widget)
    {
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    std::unique_ptr<QWidget> window;
    NoteEntryWidget* entry = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(NoteEntryWidgetTest, AnEmptyFieldWithoutHintShowsTheEditCursorUntilFocused)
{
    entry->maxWidth = 200;
    entry->setText(QString());
    entry->updateSizeHint();
    window->layout()->activate();
    QCoreApplication::processEvents();
    ASSERT_GT(entry->height(), 11);
    // Whether any pixel of the centre (where the 7 x 11 cursor image goes) differs from the
    // field's background.
    const auto centreMarked = [this] {
        const QImage image = grab();
        const QRgb background = image.pixel(image.width() - 6, image.height() / 2);
        for (int y = image.height() / 2 - 3; y <= image.height() / 2 + 3; ++y) {
            for (int x = image.width() / 2 - 2; x <= image.width() / 2 + 2; ++x) {
                if (image.pixel(x, y) != background)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(centreMarked());
    focusEntry();
    ASSERT_EQ(QApplication::focusWidget(), entry->textEdit());
    EXPECT_FALSE(centreMarked()) << "focusing removes it";
    focusElsewhere();
    EXPECT_TRUE(centreMarked());
    // Blanks paint nothing of their own.
    entry->setText(QStringLiteral("    "));
    EXPECT_FALSE(centreMarked()) << "a field with text shows no cursor";
}

TEST_F(NoteEntryWidgetTest, TheHintShowsInLightItalicSerifWhileEmptyAndUnfocused)
{
    // As the submit dialog does: the hint set on the new field, which then shows it.
    entry = new NoteEntryWidget(QString(), 10, 4);
    entry->hintText = QStringLiteral("Enter description here");
    entry->setHintShown(true);
    window->layout()->addWidget(entry);
    entry->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(entry->isHintShown());
    EXPECT_EQ(entry->textEdit()->toPlainText(), QStringLiteral("Enter description here"));
    EXPECT_TRUE(entry->text().isEmpty());
    const QFont hint = entry->textEdit()->font();
    EXPECT_EQ(hint.family(), QStringLiteral("Droid Serif"));
    EXPECT_TRUE(hint.italic());
    EXPECT_EQ(hint.weight(), 25);
    EXPECT_EQ(hint.pixelSize(), 10);

    focusEntry();
    EXPECT_FALSE(entry->isHintShown());
    EXPECT_TRUE(entry->textEdit()->toPlainText().isEmpty());
    EXPECT_FALSE(entry->textEdit()->font().italic());
    focusElsewhere();
    EXPECT_TRUE(entry->isHintShown());

    // Typed text is never replaced by the hint.
    focusEntry();
    QTest::keyClicks(entry->textEdit(), QStringLiteral("Fixed the loop"));
    focusElsewhere();
    EXPECT_FALSE(entry->isHintShown());
    EXPECT_EQ(entry->text(), QStringLiteral("Fixed the loop"));

    // Text set while the hint shows replaces it; clearing brings the hint back.
    entry->setText(QString());
    EXPECT_TRUE(entry->isHintShown());
    entry->setText(QStringLiteral("Set in code"));
    EXPECT_FALSE(entry->isHintShown());
    EXPECT_EQ(entry->text(), QStringLiteral("Set in code"));
}

TEST_F(NoteEntryWidgetTest, ALongLineGrowsToTheMaximumWidthThenWraps)
{
    entry->maxWidth = 180;
    entry->updateSizeHint();
    const QSize empty = entry->sizeHint();
    EXPECT_EQ(empty.width(), entry->minimumSizeHint().width()) << "an empty field is as wide as an X";

    entry->setText(QStringLiteral("Short"));
    const QSize shortLine = entry->sizeHint();
    EXPECT_GT(shortLine.width(), empty.width());
    EXPECT_LT(shortLine.width(), 180);

    entry->setText(QStringLiteral("A rather long note that cannot fit on one line of the field at all"));
    const QSize longLine = entry->sizeHint();
    EXPECT_EQ(longLine.width(), 180);
    EXPECT_GT(longLine.height(), shortLine.height()) << "the text wraps and the field grows";

    entry->setText(QStringLiteral("One\nTwo"));
    EXPECT_EQ(entry->sizeHint().width(), 180) << "two paragraphs keep the full width";
}

TEST_F(NoteEntryWidgetTest, ANegativeCornerRadiusRoundsTheEndsFully)
{
    const QString transparent = QStringLiteral("QTextEdit { background: transparent; border: none; }");
    NoteEntryWidget round(transparent, 10, -1, window.get());
    round.setText(QStringLiteral("Pill"));
    round.resize(80, 20);
    const QImage image = ownPainting(round);
    // With the radius half the height, the corner pixel lies outside the shape; a square
    // field fills it.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    NoteEntryWidget square(transparent, 10, 0, window.get());
    square.setText(QStringLiteral("Pill"));
    square.resize(80, 20);
    const QImage squared = ownPainting(square);
    EXPECT_GT(qAlpha(squared.pixel(0, 0)), 0);
}

} // namespace
