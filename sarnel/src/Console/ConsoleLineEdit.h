#pragma once

#include <QLineEdit>
#include <QStringList>

// The input line of the script terminal, with a history of the entered lines that the arrow
// keys walk through.
class ConsoleLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ConsoleLineEdit(QWidget* parent = nullptr);

    const QStringList& history() const { return mHistory; }

signals:
    void textEntered(const QString& text);
    // Escape was pressed (the line is cleared as well).
    void escapePressed();

public slots:
    void emitTextEntered();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showHistoryEntry();

    QStringList mHistory;
    // 0 while not browsing; p shows the entry p places from the newest end.
    int mHistoryPosition = 0;
};
