#pragma once

#include <QObject>
#include <QPointer>

class BulkEditModel;

// Whether the mixing desk's strips show their second property set instead of the first.
//
// Stand-in until the mixing desk exists: nothing flips the strips yet, so they are never
// flipped and `flippedChanged` is never emitted.
class MixerStripPropertyFlipLogic : public QObject
{
    Q_OBJECT
public:
    explicit MixerStripPropertyFlipLogic(BulkEditModel* bulkEditModel, QObject* parent = nullptr);

    BulkEditModel* bulkEditModel() const;
    bool isFlipped() const { return false; }

signals:
    void flippedChanged(bool flipped);

private:
    QPointer<BulkEditModel> mBulkEditModel;
};
