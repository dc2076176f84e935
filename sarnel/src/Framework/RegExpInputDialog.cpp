/*
 * Runs a one-line prompt whose OK button follows a validator. Every change of the text passes
 * through checkValid, which sets the button; setRegularExpression alone does not. The static
 * getText fills a dialog, checks its first text, blocks until the user closes it and hands back
 * the result.
 */
#include "RegExpInputDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

RegExpInputDialog::RegExpInputDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent)
{
    // Empty flags keep those QDialog chose; setting them would take away the dialog window type.
    if (flags != Qt::WindowFlags())
        setWindowFlags(flags);
    auto* layout = new QVBoxLayout(this);
    mLabel = new QLabel(this);
    mLineEdit = new QLineEdit(this);
    mButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    layout->addWidget(mLabel);
    layout->addWidget(mLineEdit);
    layout->addWidget(mButtons);
    // A starting pattern only: setRegularExpression later changes this same validator, which the
    // line edit keeps using.
    mValidator = new QRegularExpressionValidator(
        QRegularExpression(QRegularExpression::wildcardToRegularExpression(QStringLiteral("*"))), this);
    mLineEdit->setValidator(mValidator);
    connect(mLineEdit, &QLineEdit::textChanged, this, &RegExpInputDialog::checkValid);
    connect(mButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString RegExpInputDialog::text() const
{
    return mLineEdit->text();
}

void RegExpInputDialog::setText(const QString& text)
{
    mLineEdit->setText(text);
}

void RegExpInputDialog::setLabelText(const QString& text)
{
    mLabel->setText(text);
}

void RegExpInputDialog::setRegularExpression(const QRegularExpression& expression)
{
    mValidator->setRegularExpression(expression);
}

bool RegExpInputDialog::isOkEnabled() const
{
    return mButtons->button(QDialogButtonBox::Ok)->isEnabled();
}

// Intermediate text may be typed but keeps OK off. With the pattern ^\d{4}$, "12" is intermediate
// and "1234" acceptable.
void RegExpInputDialog::checkValid(const QString& text)
{
    // validate takes both arguments by non-const reference, hence the copy.
    QString copy = text;
    int position = 0;
    mButtons->button(QDialogButtonBox::Ok)->setEnabled(mValidator->validate(copy, position) == QValidator::Acceptable);
}

QString RegExpInputDialog::getText(QWidget* parent, const QString& title, const QString& label, const QString& text,
    const QRegularExpression& expression, bool* accepted, Qt::WindowFlags flags)
{
    RegExpInputDialog dialog(parent, flags);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setText(text);
    dialog.setRegularExpression(expression);
    // Needed although setText was called: that ran before the caller's expression was set, and an
    // empty text changes nothing, so no signal came.
    dialog.checkValid(text);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (accepted)
        *accepted = ok;
    return ok ? dialog.text() : QString();
}

QString promptForFileName(QWidget* parent, const QString& title, const QString& label, const QString& text)
{
    // The pattern covers the whole text, so a forbidden character can never become part of a match
    // and the line edit refuses it as it is typed.
    static const QRegularExpression name(QStringLiteral("^[^<>:\"/\\\\|?*]*$"));
    return RegExpInputDialog::getText(parent, title, label, text, name);
}
