/*
 * Wraps a text edit in a rounded field that sizes itself to its text and shows a hint while it is
 * empty and unfocused. The hint is ordinary text inside the edit, told from real input only by a
 * flag, so readers must go through `text()` and not the edit's own content. Focus changes reach
 * the field through an event filter that switches the hint, and each text change recomputes the
 * stored size hint for the layout.
 */
#include "SourceControl/NoteEntryWidget.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

// The edit cursor of an empty field; a static library's resource is registered by a call
// outside any namespace.
static void registerNoteEntryIcons()
{
    Q_INIT_RESOURCE(NoteEntryIcons);
}

namespace {

const QImage& editCursorImage()
{
    // The comma operator registers the resource before the image is loaded from it, and the static
    // makes both happen once, on the first call.
    static const QImage image = (registerNoteEntryIcons(), QImage(QStringLiteral(":/Tags/EditCursor.png")));
    return image;
}

} // namespace

NoteEntryWidget::NoteEntryWidget(const QString& textEditStyleSheet, int fontPixelSize, int cornerRadius, QWidget* parent)
    : QWidget(parent)
    , mTextEdit(new QTextEdit(this))
    , mCornerRadius(cornerRadius)
    , mFontPixelSize(fontPixelSize)
{
    setFocusPolicy(Qt::StrongFocus);
    if (!textEditStyleSheet.isEmpty())
        mTextEdit->setStyleSheet(textEditStyleSheet);
    mTextEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    mTextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The wrap width is not taken from the edit's own size but set by `updateSizeHint` on each
    // change.
    mTextEdit->setLineWrapMode(QTextEdit::FixedPixelWidth);
    mTextEdit->setTabChangesFocus(true);
    QFont font = this->font();
    font.setPixelSize(fontPixelSize);
    mTextEdit->setFont(font);
    connect(mTextEdit, &QTextEdit::textChanged, this, &NoteEntryWidget::updateSizeHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mTextEdit);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    updateSizeHint();
    // Focus given to this widget lands on the text edit, which is why the filter below watches the
    // edit and not the widget.
    setFocusProxy(mTextEdit);
    mTextEdit->installEventFilter(this);
    setHintShown(false);
}

QSize NoteEntryWidget::textSize(const QString& text) const
{
    const QFontMetrics metrics(mTextEdit->font());
    // The padding is 12 pixels across and 2 down: a text 40 wide in a font 15 high gives 52 x 17.
    return QSize(metrics.horizontalAdvance(text) + 12, metrics.height() + 2);
}

QSize NoteEntryWidget::minimumSizeHint() const
{
    return textSize(QStringLiteral("X"));
}

void NoteEntryWidget::setHintShown(bool show)
{
    if (show == mHintShown)
        return;
    // Real text stops the hint here. When the hint is already up, the text found is the hint
    // itself, and the call goes on to remove it.
    if (!mTextEdit->toPlainText().isEmpty() && !mHintShown)
        return;
    mTextEdit->setFontItalic(show);
    // Set before the text changes below, because those changes emit `textChanged` and a listener
    // calling `text()` must not receive the hint.
    mHintShown = show;
    if (show) {
        QFont font(QStringLiteral("Droid Serif"));
        font.setPixelSize(mFontPixelSize);
        font.setWeight(25);
        font.setItalic(true);
        mTextEdit->setFont(font);
        mTextEdit->setPlainText(hintText);
        return;
    }
    mTextEdit->clear();
    QFont font = this->font();
    font.setPixelSize(mFontPixelSize);
    mTextEdit->setFont(font);
}

QString NoteEntryWidget::text() const
{
    return mHintShown ? QString() : mTextEdit->toPlainText();
}

void NoteEntryWidget::setText(const QString& text)
{
    // Taking the hint away clears the field, so it goes before the text comes.
    setHintShown(false);
    mTextEdit->setPlainText(text);
    if (text.isEmpty())
        setHintShown(!hintText.isEmpty());
}

void NoteEntryWidget::clearText()
{
    mTextEdit->clear();
}

void NoteEntryWidget::updateSizeHint()
{
    const QSize x = textSize(QStringLiteral("X"));
    int width = maxWidth > 0 ? maxWidth : this->width();
    QTextDocument* document = mTextEdit->document();
    // A single paragraph gets its own width within the limits, several take the full width. With a
    // `maxWidth` of 200, one line measuring 80 gives 80, one measuring 300 gives 200 and wraps,
    // and two short paragraphs give 200.
    if (document->blockCount() < 2)
        width = std::max(x.width(), std::min(width, textSize(document->firstBlock().text()).width()));
    mTextEdit->setLineWrapColumnOrWidth(width);
    // Read after the wrap width is set, since the document's height depends on where its lines
    // break.
    const int height = std::max(x.height(), int(document->documentLayout()->documentSize().height()));
    mStoredSizeHint = QSize(width, height);
    updateGeometry();
}

bool NoteEntryWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mTextEdit) {
        if (event->type() == QEvent::FocusIn)
            setHintShown(false);
        else if (event->type() == QEvent::FocusOut)
            setHintShown(true);
    }
    return QWidget::eventFilter(watched, event);
}

void NoteEntryWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().base());
    const qreal radius = mCornerRadius < 0 ? height() / 2.0 : mCornerRadius;
    painter.drawRoundedRect(rect(), radius, radius);
    // A shown hint counts as text here, so the cursor image appears only when the edit is really
    // empty.
    if (QApplication::focusWidget() != mTextEdit && mTextEdit->toPlainText().isEmpty()) {
        const QImage& cursor = editCursorImage();
        painter.drawImage(QPoint((width() - cursor.width()) / 2, (height() - cursor.height()) / 2), cursor);
    }
}
