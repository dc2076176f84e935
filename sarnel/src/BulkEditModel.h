#pragma once

#include "BulkEditResult.h"

#include <QList>
#include <QObject>

class BulkEditEvaluator;

// One per editor view: the on/off switch of bulk editing and the evaluators that say
// which objects are equivalent.
class BulkEditModel : public QObject
{
    Q_OBJECT
public:
    explicit BulkEditModel(QObject* parent = nullptr);

    bool isEnabled() const { return mEnabled; }
    const QList<BulkEditEvaluator*>& evaluators() const { return mEvaluators; }

    // The first evaluator answer that is not the null result; the null result when the
    // model is disabled or no evaluator has one.
    BulkEditResultPointer resultForObject(ManagedObject* object) const;
    // Called by the evaluator's constructor.
    void addEvaluator(BulkEditEvaluator* evaluator);

public slots:
    // Emits also when the value is unchanged.
    void setEnabled(bool enabled);

signals:
    void isEnabledChanged(bool enabled);
    void newResultAvailable(BulkEditResult* result);

private:
    bool mEnabled = true;
    QList<BulkEditEvaluator*> mEvaluators;
};
