#include "FXIntAnimation.h"

#include <QVariant>
#include <QWidget>

#include <cmath>

FXIntAnimation::FXIntAnimation(QObject* parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FXIntAnimation::Tick);
}

int FXIntAnimation::Value(TEasing easing, int start, int end, int step, int steps)
{
    if (steps < 2 || step >= steps - 1) {
        return end;
    }
    if (step <= 0) {
        return start;
    }
    const double change = end - start;
    const double t = double(step) / double(steps - 1);
    if (easing == TEasing::Linear) {
        return start + int(std::lround(change * t));
    }
    // Fast at first, slowing down towards the end: the remaining distance
    // shrinks as (|V| + 1)^(1 - t) - 1.
    const double sign = change < 0 ? -1.0 : 1.0;
    const double remaining = std::pow(std::abs(change) + 1.0, 1.0 - t) - 1.0;
    return start + int(std::lround(change - sign * remaining));
}

void FXIntAnimation::Start()
{
    Stop();
    if (!m_component) {
        return;
    }
    m_startValue = ReadValue();
    m_step = 0;
    emit started();
    m_timer.start(qMax(1, m_duration / (m_steps - 1)));
}

void FXIntAnimation::Stop()
{
    m_timer.stop();
}

void FXIntAnimation::Tick()
{
    ++m_step;
    if (!m_component) {
        m_timer.stop();
        emit finished();
        return;
    }
    WriteValue(Value(m_easing, m_startValue, m_endValue, m_step, m_steps));
    if (m_step >= m_steps - 1) {
        m_timer.stop();
        emit finished();
    }
}

int FXIntAnimation::ReadValue() const
{
    if (m_property == QLatin1String("Left")) {
        return m_component->x();
    }
    if (m_property == QLatin1String("Top")) {
        return m_component->y();
    }
    return m_component->property(m_property.toUtf8().constData()).toInt();
}

void FXIntAnimation::WriteValue(int value)
{
    if (m_property == QLatin1String("Left")) {
        m_component->move(value, m_component->y());
    } else if (m_property == QLatin1String("Top")) {
        m_component->move(m_component->x(), value);
    } else {
        m_component->setProperty(m_property.toUtf8().constData(), value);
    }
}
