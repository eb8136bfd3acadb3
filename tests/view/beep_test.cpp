// The beep against a sound server that accepts the connection and never
// answers: beeps return at once, the event loop goes on, and the Beeper lets
// go without waiting for the server.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <optional>

#include "platforms/qt/beep.h"

namespace {

// A listening Unix socket that takes connections and never says a word.
class StalledServer {
public:
    explicit StalledServer(const QString& path) {
        m_listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = path.toLocal8Bit();
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", native.constData());
        m_ok = m_listener >= 0 &&
               bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               listen(m_listener, 8) == 0;
    }
    ~StalledServer() {
        if (m_client >= 0) close(m_client);
        if (m_listener >= 0) close(m_listener);
    }
    bool ok() const { return m_ok; }
    // Waits for the client to connect (the test's own timeout guards a hang).
    bool accepted() {
        pollfd p{m_listener, POLLIN, 0};
        if (poll(&p, 1, -1) != 1) return false;
        m_client = accept(m_listener, nullptr, nullptr);
        return m_client >= 0;
    }
    // Whether the client has asked something (and so waits on an answer).
    bool clientAsked() const {
        pollfd p{m_client, POLLIN, 0};
        char byte;
        return m_client >= 0 && poll(&p, 1, -1) == 1 &&
               recv(m_client, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
    }

private:
    int m_listener = -1, m_client = -1;
    bool m_ok = false;
};

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

TEST(Beeper, AStalledSoundServerHoldsUpNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StalledServer server(dir.filePath("native"));
    ASSERT_TRUE(server.ok());
    // This server and no other: no real one, no cookie, nothing spawned.
    qputenv("PULSE_SERVER", ("unix:" + dir.filePath("native")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    qputenv("HOME", dir.path().toLocal8Bit());
    qputenv("PULSE_CLIENTCONFIG", dir.filePath("client.conf").toLocal8Bit());

    std::optional<host::qt::Beeper> beeper(std::in_place, "Tamborel", "tamborel");
    beeper->beep();
    ASSERT_TRUE(server.accepted());

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    double beepsMs = 0;
    for (int k = 0; k < 100; ++k) {
        const auto start = std::chrono::steady_clock::now();
        beeper->beep();
        beepsMs += msSince(start);
        QApplication::processEvents();
    }
    // Bounds far above the normal cost (microseconds a beep, the letting go's
    // 0.1 s), to catch a call that waits on the server, not to time one.
    EXPECT_LT(beepsMs, 1000) << "100 beeps took " << beepsMs << " ms: a beep waits";
    EXPECT_GE(ticks, 100) << "the event loop ran between the beeps";
    EXPECT_TRUE(server.clientAsked()) << "the sound library waits on the server's answer";

    const auto ending = std::chrono::steady_clock::now();
    beeper.reset();
    const double endMs = msSince(ending);
    EXPECT_LT(endMs, 2000) << "the Beeper waited " << endMs << " ms for the server";
    EXPECT_EQ(host::qt::Beeper::strandedWorkers(), 1) << "the worker was left in the server";
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int status = RUN_ALL_TESTS();
    // A worker still inside the sound library: leave as the game does.
    std::fflush(nullptr);
    if (host::qt::Beeper::strandedWorkers() > 0) _exit(status);
    return status;
}
