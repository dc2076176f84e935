#pragma once

#include <QLabel>

// A label for a path that is too long for its width: folders are dropped from the front
// ("…/folder/file.wav") so that the file name stays readable; the full path is the tooltip.
class ElidedPathLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedPathLabel(QWidget* parent = nullptr);

    QString path() const { return mPath; }
    void setPath(const QString& path);
    // The path shortened to fit `width` pixels in the label's font.
    QString elidedPath(int width) const;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateText();

    QString mPath;
};
