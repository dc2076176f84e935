#pragma once

#include <QLineEdit>

// The one-line editor opened over another control for a quick in-place edit (a tab rename, a
// typed value). A top-level popup that confirms its text by losing the keyboard focus (Return,
// Enter or a press outside it), closes without confirming on Escape, and deletes itself once
// closed. It knows nothing of what it edits: its creator places it, connects `editConfirmed`
// and shows it.
class PopupLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit PopupLineEdit(const QString& text, QWidget* parent = nullptr);

    // True without a validator; otherwise only when the validator accepts the text as it
    // stands (an intermediate verdict is not enough). The text itself is never changed.
    bool isTextAcceptable() const;
    // Why the text cannot be confirmed though the validator lets it stand (a number in no notation
    // the edited value reads); null when it can. Return then keeps the popup open with the reason
    // beside it, and a focus loss closes it unconfirmed with the reason shown where it was.
    virtual QString refusal() const { return QString(); }

signals:
    // The text at the moment the popup loses the focus, untrimmed, when it is acceptable.
    void editConfirmed(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showRefusal(const QString& reason);

    bool mClosing = false;
};
