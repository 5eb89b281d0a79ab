#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

#include <QWidget>

// Timed animation of an integer property of a widget ("Left" is the x
// position), stepping along an easing curve.
class FXIntAnimation final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FXIntAnimation)

public:
    enum class TEasing { Linear, ReverseExpo };

    explicit FXIntAnimation(QObject* parent = nullptr);

    void SetComponent(QWidget* component) { m_component = component; }
    QWidget* Component() const { return m_component; }
    void SetPropertyName(const QString& name) { m_property = name; }
    void SetDuration(int milliseconds) { m_duration = milliseconds; }
    void SetEasing(TEasing easing) { m_easing = easing; }
    void SetEndValue(int value) { m_endValue = value; }
    void SetStepCount(int steps) { m_steps = qMax(2, steps); }
    // Free use by the owner, like a control's tag.
    void SetTag(QObject* tag) { m_tag = tag; }
    QObject* Tag() const { return m_tag; }

    // Starts from the component's current value.
    void Start();
    void Stop();
    bool Running() const { return m_timer.isActive(); }

    // The value after `step` of `steps` (step 0 is the start, steps - 1 the end).
    static int Value(TEasing easing, int start, int end, int step, int steps);

signals:
    void started();
    void finished();

private:
    void Tick();
    int ReadValue() const;
    void WriteValue(int value);

    QPointer<QWidget> m_component;
    QPointer<QObject> m_tag;
    QString m_property = QStringLiteral("Left");
    TEasing m_easing = TEasing::ReverseExpo;
    int m_duration = 500;
    int m_steps = 30;
    int m_startValue = 0;
    int m_endValue = 0;
    int m_step = 0;
    QTimer m_timer;
};
