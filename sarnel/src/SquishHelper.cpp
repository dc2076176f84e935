#include "SquishHelper.h"

SquishHelper::SquishHelper(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SquishHelper"));
    hide();
}
