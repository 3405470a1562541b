// ClockTimer: a repeating timer on the application's clock. On the system's time it is a
// QTimer; a clock installed in the application context may run it on its own time instead.
#pragma once

#include <QDateTime>
#include <QObject>

class QTimer;

namespace platform {

class IClock;

class ClockTimer : public QObject {
    Q_OBJECT

public:
    explicit ClockTimer(QObject* xParent = nullptr);
    ~ClockTimer() override;

    // The calls of a QTimer, with the same meaning.
    void setInterval(int xMs);
    int interval() const { return interval_; }
    void start();
    void stop();
    bool isActive() const { return active_; }
    int remainingTime() const;

    // For the clock that adopted the timer: when it fires next, and its firing (which sets
    // the next time one interval on).
    QDateTime Due() const { return due_; }
    void Fire();

signals:
    void timeout();

private:
    QTimer* timer_;
    IClock* clock_ = nullptr; // the clock that runs the timer, while it is active
    int interval_ = 0;
    bool active_ = false;
    QDateTime due_;
};

} // namespace platform
