#include "beep.h"

#include <canberra.h>

#include <QApplication>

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

void Beeper::beep() {
    if (!m_opened) open();
    if (m_context && ca_context_play(m_context, 0, CA_PROP_EVENT_ID, "bell",
                                     CA_PROP_EVENT_DESCRIPTION, "Beep", nullptr) == CA_SUCCESS)
        return;
    QApplication::beep();
}

}  // namespace host::qt
