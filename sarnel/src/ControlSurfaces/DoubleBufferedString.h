#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

// The text of a surface's character display as a stack of layers (a NUL in an upper layer is
// transparent). Only the runs that differ from what the display shows are sent: the first
// change after a quiet period at once, later ones on the next timer tick.
class DoubleBufferedString : public QObject
{
    Q_OBJECT
public:
    // Unchanged characters a run may span before it is split into two writes.
    static constexpr int maxMergedGap = 10;

    DoubleBufferedString(int length, int layerCount, int intervalMs, QObject* parent = nullptr);

    int length() const { return mLength; }
    int layerCount() const { return mLayers.size(); }
    QString layer(int index) const { return mLayers.value(index); }
    QString sentText() const { return mSentText; }
    bool isDirty() const { return mDirty; }
    bool isFlushPending() const { return mFlushPending; }
    const QTimer& timer() const { return mTimer; }

    void setText(int position, int layer, const QString& text);
    // Makes that stretch of an upper layer transparent again.
    void clearText(int position, int layer, int count);
    // Repaints the whole display.
    void sendAll();
    // Repaints a range without changing what is taken as shown.
    void sendRange(int position, int count);
    // The text of the range as seen from the layer up.
    QString compose(int position, int layer, int count) const;

public slots:
    void flipBuffers();

protected:
    // Sends the text so that its first character lands at the position.
    virtual void writeSegment(int position, const QString& text) = 0;

private:
    bool isCovered(int position, int layer, int count) const;

    int mLength;
    QStringList mLayers;
    QString mSentText;
    bool mDirty = true;
    bool mFlushPending = false;
    QTimer mTimer;
};
