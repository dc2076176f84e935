#pragma once

#include "Workspace/StatusBarIndicator.h"

#include <QPointer>

class ManagedObjectDataSet;
class SignalCompressor;

// "Validation Required": shown while the project holds invalid objects; pressing it offers
// their recovery.
class ValidationIndicator : public StatusBarIndicator
{
    Q_OBJECT
public:
    ValidationIndicator(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);

public slots:
    void updateVisibility();

protected:
    void showEvent(QShowEvent* event) override;

protected slots:
    void activate() override;

private:
    QPointer<ManagedObjectDataSet> mDataSet;
    SignalCompressor* mCompressor;
    bool mUpdating = false;
};
