#pragma once

#include <QFrame>
#include <QString>

// A framed label for a path that may be too long for its width: the folder part is shortened in
// the middle so that the file name stays readable. The full path is the tooltip.
class ElidedPathLabel : public QFrame
{
    Q_OBJECT
public:
    explicit ElidedPathLabel(QWidget* parent = nullptr);

    QString text() const { return mText; }
    // The text as painted in `width` pixels of the label's font.
    QString elidedText(int width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString mText;
};
