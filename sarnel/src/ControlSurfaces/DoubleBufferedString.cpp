/*
 * Merges stacked text layers into one line and writes out only the stretches that changed. setText
 * stores into a layer and marks the text dirty; flipBuffers, called directly or by the running
 * timer, compares the merged text with mSentText and passes the differing runs to writeSegment.
 */
#include "ControlSurfaces/DoubleBufferedString.h"

DoubleBufferedString::DoubleBufferedString(int length, int layerCount, int intervalMs, QObject* parent)
    : QObject(parent)
    , mLength(qMax(0, length))
    , mSentText(mLength, QLatin1Char(' '))
{
    mLayers.append(QString(mLength, QLatin1Char(' ')));
    // There is at least one layer; the bottom one starts as spaces, those above as transparent.
    for (int i = 1; i < qMax(1, layerCount); ++i)
        mLayers.append(QString(mLength, QChar(0)));
    connect(&mTimer, &QTimer::timeout, this, &DoubleBufferedString::flipBuffers);
    mTimer.start(intervalMs);
}

QString DoubleBufferedString::compose(int position, int layer, int count) const
{
    if (layer < 0 || layer >= mLayers.size())
        return QString();
    QString result = mLayers[layer].mid(position, count);
    for (int above = layer + 1; above < mLayers.size(); ++above) {
        const QString& upper = mLayers[above];
        for (int i = 0; i < result.size(); ++i) {
            const QChar c = upper.at(position + i);
            // Characters beyond 0xff let the lower layer show through, just as NUL does.
            if (c.unicode() != 0 && c.unicode() <= 0xff)
                result[i] = c;
        }
    }
    return result;
}

bool DoubleBufferedString::isCovered(int position, int layer, int count) const
{
    if (layer + 1 >= mLayers.size())
        return false;
    const QString above = compose(position, layer + 1, count);
    for (const QChar c : above) {
        if (c.unicode() != 0)
            return true;
    }
    return false;
}

void DoubleBufferedString::setText(int position, int layer, const QString& text)
{
    if (position < 0 || position >= mLength || layer < 0 || layer >= mLayers.size())
        return;
    // Cutting keeps each layer at mLength characters: with length 10, "abcd" at position 8 stores
    // only "ab".
    const QString cut = text.left(mLength - position);
    mLayers[layer].replace(position, cut.size(), cut);
    if (isCovered(position, layer, cut.size()))
        return;
    mDirty = true;
    if (!mFlushPending) {
        // Stays set until a timer tick finds nothing dirty, so further changes wait for a tick.
        mFlushPending = true;
        flipBuffers();
    }
}

void DoubleBufferedString::clearText(int position, int layer, int count)
{
    setText(position, layer, QString(qMax(0, count), QChar(0)));
}

void DoubleBufferedString::sendAll()
{
    mSentText = compose(0, 0, mLength);
    writeSegment(0, mSentText);
    mDirty = false;
}

void DoubleBufferedString::sendRange(int position, int count)
{
    writeSegment(position, compose(position, 0, count));
}

void DoubleBufferedString::flipBuffers()
{
    if (!mDirty) {
        mFlushPending = false;
        return;
    }
    const QString text = compose(0, 0, mLength);
    int runStart = -1;
    QString run;
    int trailingEqual = 0;
    const auto writeRun = [&] {
        // Equal characters after the last difference are dropped. With "abcdef" shown and "xbcyef"
        // wanted, "xbcy" is written at 0.
        run.chop(trailingEqual);
        writeSegment(runStart, run);
        runStart = -1;
        run.clear();
        trailingEqual = 0;
    };
    for (int i = 0; i < mLength; ++i) {
        if (text.at(i) != mSentText.at(i)) {
            if (runStart < 0)
                runStart = i;
            run.append(text.at(i));
            trailingEqual = 0;
        } else if (runStart >= 0) {
            // Ten equal characters in a row are carried along; the eleventh ends the run.
            if (trailingEqual < maxMergedGap) {
                run.append(text.at(i));
                ++trailingEqual;
            } else {
                writeRun();
            }
        }
    }
    if (runStart >= 0)
        writeRun();
    mSentText = text;
    mDirty = false;
}
