#pragma once

#include "MessageBoxInterceptor.h"

#include <QMap>
#include <QMessageBox>
#include <QStringList>

// Answers every message box with one button (by default OK, or by the box's title) and keeps the
// titles and texts of the boxes it was asked about. One definition for every test executable:
// two classes of this name in one executable would break the one-definition rule.
class AnsweringInterceptor : public MessageBoxInterceptor
{
public:
    explicit AnsweringInterceptor(int answer = QMessageBox::Ok)
        : answer(answer)
    {
    }
    int answerMessageBox(QMessageBox* box) override
    {
        titles << box->windowTitle();
        texts << box->text();
        informativeTexts << box->informativeText();
        detailedTexts << box->detailedText();
        return byTitle.value(box->windowTitle(), answer);
    }
    int answer;
    QStringList titles;
    QStringList texts;
    QStringList informativeTexts;
    QStringList detailedTexts;
    // Answers that differ from the default, by box title.
    QMap<QString, int> byTitle;
};
