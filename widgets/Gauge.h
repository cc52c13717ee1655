// The accuracy gauge of the main window (TGauge): a bar with the percentage drawn over it.

#pragma once

#include <QColor>
#include <QWidget>

// A horizontal bar gauge showing a whole percentage: a one-pixel black frame, the back colour as
// ground, a bar in the fore colour from the left edge and the value with "%" centred over both in
// inverted colours. It only displays; it takes no input and no focus. A screen reader sees a
// progress bar whose value is the percentage, and is told of every change.
class TGauge : public QWidget {
    Q_OBJECT

public:
    explicit TGauge(QWidget* parent = nullptr);

    static constexpr int MinValue = 0;
    static constexpr int MaxValue = 100;

    // Values below MinValue are held as MinValue, values above MaxValue as MaxValue.
    void setProgress(int value);
    int progress() const { return m_progress; }
    // The text drawn over the bar, such as "98%".
    QString percentText() const;

    void setForeColor(const QColor& color);
    QColor foreColor() const { return m_foreColor; }
    void setBackColor(const QColor& color);
    QColor backColor() const { return m_backColor; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_progress = MinValue;
    QColor m_foreColor{0, 0, 128}; // navy
    QColor m_backColor{255, 255, 255};
};
