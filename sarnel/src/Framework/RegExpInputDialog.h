#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRegularExpression;
class QRegularExpressionValidator;

// Asks for one line of text that must match a regular expression: OK is enabled only while
// the text is acceptable, and the line edit refuses input that can no longer become so.
class RegExpInputDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RegExpInputDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    QString text() const;
    void setText(const QString& text);
    void setLabelText(const QString& text);
    void setRegularExpression(const QRegularExpression& expression);
    QLineEdit* lineEdit() const { return mLineEdit; }
    bool isOkEnabled() const;

    // The text when the user accepts, a null text otherwise.
    static QString getText(QWidget* parent, const QString& title, const QString& label, const QString& text,
        const QRegularExpression& expression, bool* accepted = nullptr, Qt::WindowFlags flags = {});

private slots:
    void checkValid(const QString& text);

private:
    QLabel* mLabel;
    QLineEdit* mLineEdit;
    QDialogButtonBox* mButtons;
    QRegularExpressionValidator* mValidator;
};

// A name that can serve as a file name: none of < > : " / \ | ? *; empty is acceptable.
QString promptForFileName(QWidget* parent, const QString& title, const QString& label, const QString& text);
