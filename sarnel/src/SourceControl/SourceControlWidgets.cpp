#include "SourceControlWidgets.h"

#include <QEvent>
#include <QTextEdit>
#include <QVBoxLayout>

TabWidget::TabWidget(int mode, QWidget* parent)
    : QTabWidget(parent)
    , mMode(mode)
{
}

NoteEntryWidget::NoteEntryWidget(const QString& textEditStyleSheet, int fontPixelSize, int value, QWidget* parent)
    : QWidget(parent)
    , mTextEdit(new QTextEdit(this))
    , mPixelSize(fontPixelSize)
    , mValue(value)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mTextEdit);
    if (!textEditStyleSheet.isEmpty())
        mTextEdit->setStyleSheet(textEditStyleSheet);
    mTextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mTextEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    mTextEdit->setTabChangesFocus(true);
    QFont font = mTextEdit->font();
    font.setPixelSize(fontPixelSize);
    mTextEdit->setFont(font);
    setFocusProxy(mTextEdit);
    mTextEdit->installEventFilter(this);
    connect(mTextEdit, &QTextEdit::textChanged, this, [this] {
        if (mHintShown && mTextEdit->toPlainText() != hintText)
            mHintShown = false;
        updateGeometry();
    });
}

void NoteEntryWidget::setHintShown(bool shown)
{
    QFont font = mTextEdit->font();
    if (shown && (mTextEdit->toPlainText().isEmpty() || mHintShown)) {
        font.setFamily(QStringLiteral("Droid Serif"));
        font.setItalic(true);
        font.setWeight(QFont::Light);
        font.setPixelSize(mPixelSize);
        mTextEdit->setFont(font);
        mHintShown = true;
        const QSignalBlocker blocker(mTextEdit);
        mTextEdit->setPlainText(hintText);
        return;
    }
    if (!shown) {
        mHintShown = false;
        const QSignalBlocker blocker(mTextEdit);
        mTextEdit->clear();
        QFont normal;
        normal.setPixelSize(mPixelSize);
        mTextEdit->setFont(normal);
    }
}

QString NoteEntryWidget::text() const
{
    return mHintShown ? QString() : mTextEdit->toPlainText();
}

QSize NoteEntryWidget::sizeHint() const
{
    const int height = int(mTextEdit->document()->size().height()) + 8;
    return QSize(QWidget::sizeHint().width(), qMax(height, mPixelSize + 12));
}

bool NoteEntryWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mTextEdit && event->type() == QEvent::FocusIn && mHintShown)
        setHintShown(false);
    return QWidget::eventFilter(watched, event);
}
