#pragma once

#include "host/controls.h"
#include "host/form.h"
#include "host/int16.h"

namespace host {
class Host;
}

// frmSplash, the title card shown at start. It hands over to the board after
// its countdown or when the player clicks its frame, and then stays hidden.
class frmSplash : public host::Form {
public:
    explicit frmSplash(host::Host& host);

    host::Frame Frame1;  // holds every other visible control
    host::Timer Timer1;
    host::Image imgLogo;
    host::Label lblLicenseTo, lblCompanyProduct, lblProductName, lblPlatform, lblVersion,
        lblCopyright, lblCompany, lblWarning;

    host::Int16 ticks;

    // Called by the host on each Timer1 tick, and on a click of the frame's
    // own surface (not of a label or the logo).
    void Timer1_Timer();
    void Frame1_Click();

private:
    void showBoard();

    host::Host& m_host;  // where the board comes from
};
