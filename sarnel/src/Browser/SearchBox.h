#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;

// The rounded search field of a browser pane: a search icon (a drop-down icon once the pane
// offers ready-made search terms), the text field and a clear icon shown while there is text.
// Escape clears the text.
class SearchBox : public QWidget
{
    Q_OBJECT
public:
    explicit SearchBox(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return mLineEdit; }
    QString text() const;
    void setText(const QString& text);
    // The search icon becomes a drop-down that asks for the terms' menu.
    void enableSearchTermMenu();
    bool searchTermMenuEnabled() const { return mMenuEnabled; }
    QLabel* searchIcon() const { return mSearchIcon; }
    QLabel* clearIcon() const { return mClearIcon; }

public slots:
    void clear();
    void toggleClearIconVisible();

signals:
    void textChanged(const QString& text);
    void searchTermsRequested(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* mLineEdit;
    QLabel* mClearIcon;
    QLabel* mSearchIcon;
    bool mMenuEnabled = false;
};
