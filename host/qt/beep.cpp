#include "beep.h"

#include <canberra.h>

#include <QApplication>
#include <QTimer>

namespace host::qt {

Beeper::~Beeper() {
    if (m_context) ca_context_destroy(m_context);
}

void Beeper::open() {
    m_opened = true;
    if (ca_context_create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return;
    }
    // Not ALSA: without a sound server its driver floods stderr.
    ca_context_set_driver(m_context, "pulse");
    ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Tamborel", CA_PROP_APPLICATION_ID,
                            "tamborel", nullptr);
    if (ca_context_open(m_context) != CA_SUCCESS) {
        ca_context_destroy(m_context);
        m_context = nullptr;
    }
}

// A little longer than freedesktop's bell (0.14 s): bells started closer
// together mix into one.
constexpr qint64 kBellMs = 160;

void Beeper::beep() {
    if (!m_clock.isValid()) m_clock.start();
    const qint64 now = m_clock.elapsed();
    if (m_nextFreeMs <= now) {
        m_nextFreeMs = now + kBellMs;
        play();
        return;
    }
    // A backlog longer than a couple of seconds would lag the game: drop it.
    if (m_nextFreeMs - now > 2000) return;
    QTimer::singleShot(m_nextFreeMs - now, &m_timers, [this] { play(); });
    m_nextFreeMs += kBellMs;
}

void Beeper::play() {
    if (!m_opened) open();
    if (m_context && ca_context_play(m_context, 0, CA_PROP_EVENT_ID, "bell",
                                     CA_PROP_EVENT_DESCRIPTION, "Beep", nullptr) == CA_SUCCESS)
        return;
    QApplication::beep();
}

}  // namespace host::qt
