// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QList>

namespace kerbelin {

// The time each named step of a start took, for the benchmark. Nothing is recorded unless a
// Metrics is active: a step records itself with KERBELIN_METRIC_RECORD("name") at its top, and
// the record costs a test of one pointer otherwise.
class Metrics {
public:
    struct Step {
        const char *name;
        qint64 nanoseconds;
    };

    // Records into this object until it ends. One at a time, on the thread that runs the steps.
    Metrics();
    ~Metrics();
    Metrics(const Metrics &) = delete;
    Metrics &operator=(const Metrics &) = delete;

    // In the order the steps ended.
    const QList<Step> &steps() const { return m_steps; }

    static Metrics *active() { return s_active; }
    void record(const char *name, qint64 nanoseconds) { m_steps.append({name, nanoseconds}); }

private:
    QList<Step> m_steps;
    Metrics *m_previous;
    static inline Metrics *s_active = nullptr;
};

// Times its scope into the active Metrics, if any.
class MetricScope {
public:
    explicit MetricScope(const char *name) : m_name(name)
    {
        if (Metrics::active())
            m_timer.start();
    }
    ~MetricScope()
    {
        if (Metrics *metrics = Metrics::active(); metrics && m_timer.isValid())
            metrics->record(m_name, m_timer.nsecsElapsed());
    }
    MetricScope(const MetricScope &) = delete;
    MetricScope &operator=(const MetricScope &) = delete;

private:
    const char *m_name;
    QElapsedTimer m_timer;
};

#define KERBELIN_METRIC_RECORD(name) const ::kerbelin::MetricScope kerbelinMetricScope(name)

} // namespace kerbelin
