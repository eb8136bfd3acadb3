// The version the splash shows is the project's, which names the package, the
// tarball and, checked by check-package versions, the changelog's entry, the
// manual page and the metainfo's release.
#include <gtest/gtest.h>

#include "host/host.h"
#include "platforms/scripted/scripted.h"
#include "splash/frmsplash.h"

TEST(Version, TheSplashShowsTheProjectsVersion) {
    host::ScriptedPlatform platform;
    host::ManualClock clock;
    host::Host host{platform, clock};
    host.start<frmSplash>();
    EXPECT_EQ(host.findForm<frmSplash>()->lblVersion.Caption.get(), "Version: " TAMBOREL_VERSION);
}
