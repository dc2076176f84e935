#pragma once

#include <QProxyStyle>

// The application's style: a proxy over the "fusion" style.
class ApplicationStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ApplicationStyle();
};
