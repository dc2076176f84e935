#pragma once

#include <QWidget>

// The hidden widget through which GUI test automation drives the tool; created only under test
// automation. Stand-in: it exists and stays hidden, and offers no automation hooks yet.
class SquishHelper : public QWidget
{
    Q_OBJECT

public:
    explicit SquishHelper(QWidget* parent = nullptr);
};
