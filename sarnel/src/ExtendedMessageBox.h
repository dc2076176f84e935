#pragma once

#include <QMessageBox>

// A message box that registered interceptors (command line, scripts) may answer before it is shown.
class ExtendedMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    explicit ExtendedMessageBox(QWidget* parent = nullptr);

    // The interceptors' answer when there is one, else the box's own modal result.
    int exec() override;

    static StandardButton information(QWidget* parent, const QString& title, const QString& text,
        StandardButtons buttons = Ok, StandardButton defaultButton = NoButton);
    static StandardButton warning(QWidget* parent, const QString& title, const QString& text,
        StandardButtons buttons = Ok, StandardButton defaultButton = NoButton);
};
