// The gauge control: painting and its accessible value, as a progress bar.

#include "widgets/Gauge.h"

#include "widgets/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The text is drawn in the opposite of the colour it stands on, so it reads on both parts.
QColor inverted(const QColor& color)
{
    // Converting first lets a colour held in another model, such as HSV, give its red, green and
    // blue. Navy (0, 0, 128) becomes (255, 255, 127); any alpha is dropped.
    const QColor rgb = color.toRgb();
    return QColor(255 - rgb.red(), 255 - rgb.green(), 255 - rgb.blue());
}

// What a screen reader sees of the gauge: a progress bar whose value is the percentage it shows.
class GaugeAccessible : public NumberAccessible {
public:
    explicit GaugeAccessible(TGauge* gauge)
        : NumberAccessible(gauge, QAccessible::ProgressBar)
    { }

    QVariant currentValue() const override { return gauge()->progress(); }
    // The gauge only displays; a screen reader cannot set it.
    void setCurrentValue(const QVariant&) override { }
    QVariant maximumValue() const override { return TGauge::MaxValue; }
    QVariant minimumValue() const override { return TGauge::MinValue; }

protected:
    QString shownValue() const override { return gauge()->percentText(); }

private:
    TGauge* gauge() const { return static_cast<TGauge*>(widget()); }
};

// Qt offers an installed factory objects of every class, so null for other names leaves those to
// the remaining factories.
QAccessibleInterface* gaugeInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("TGauge"))
        return new GaugeAccessible(static_cast<TGauge*>(object));
    return nullptr;
}

} // namespace

TGauge::TGauge(QWidget* parent)
    : QWidget(parent)
{
    // Qt then clears nothing behind the gauge, so paintEvent() must cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // A static's initialiser runs once, so only the first gauge installs the factories, in this
    // order.
    static const bool gaugesAccessible
        = (installAccessibleFactory(), QAccessible::installFactory(gaugeInterface), true);
    (void)gaugesAccessible;
    renewAccessibleInterface(this);
}

void TGauge::setProgress(int value)
{
    // Clamping comes before the comparison, so 120 on a gauge already at 100 neither repaints nor
    // notifies.
    value = std::clamp(value, MinValue, MaxValue);
    if (value == m_progress)
        return;
    m_progress = value;
    update();
    // Sent after the new value is stored, because a screen reader may answer by asking for
    // currentValue(), which reads it.
    QAccessibleValueChangeEvent event(this, m_progress);
    QAccessible::updateAccessibility(&event);
}

QString TGauge::percentText() const
{
    const int percent = (m_progress - MinValue) * 100 / (MaxValue - MinValue);
    return QString::number(percent) + QLatin1Char('%');
}

void TGauge::setForeColor(const QColor& color)
{
    m_foreColor = color;
    update();
}

void TGauge::setBackColor(const QColor& color)
{
    m_backColor = color;
    update();
}

QSize TGauge::sizeHint() const
{
    return {177, 17};
}

void TGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect whole = rect();
    painter.fillRect(whole, Qt::black);
    const QRect inner = whole.adjusted(1, 1, -1, -1);
    // A gauge two pixels or less in width or height is all frame.
    if (inner.isEmpty())
        return;

    // Multiplying before dividing keeps the fraction: at the hinted width of 177, inner is 175
    // wide, and 50 gives 175 * 50 / 100 = 87, leaving 88 for the ground.
    const int barWidth = inner.width() * (m_progress - MinValue) / (MaxValue - MinValue);
    const QRect bar(inner.left(), inner.top(), barWidth, inner.height());
    const QRect ground(
        inner.left() + barWidth, inner.top(), inner.width() - barWidth, inner.height());
    painter.fillRect(ground, m_backColor);
    painter.fillRect(bar, m_foreColor);

    const QString text = percentText();
    painter.setFont(font());
    // The same text is drawn once per part, clipped to it, so a digit across the bar's edge
    // changes colour exactly there.
    for (const auto& [part, ink] :
        {std::pair{ground, inverted(m_backColor)}, std::pair{bar, inverted(m_foreColor)}}) {
        // The bar is empty at 0 and the ground at 100.
        if (part.isEmpty())
            continue;
        painter.setClipRect(part);
        painter.setPen(ink);
        // Centred in inner, not in the part, so that both passes line up.
        painter.drawText(inner, Qt::AlignCenter, text);
    }
}
