#pragma once
// Runs kit_peer as the other process while this one keeps its event loop going, so that
// the peer's sends to our windows are answered.
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <string>

namespace kittest {

struct PeerResult {
    int exitCode = -1;
    std::string output;
};

inline PeerResult runPeer(const QStringList& args) {
    QProcess peer;
    peer.start(VDTEST_KIT_PEER, args);
    PeerResult result;
    if (!peer.waitForStarted(10000)) return result;
    (void)QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, 20000);
    if (peer.state() != QProcess::NotRunning || peer.exitStatus() != QProcess::NormalExit) return result;
    result.exitCode = peer.exitCode();
    result.output = peer.readAllStandardOutput().trimmed().toStdString();
    return result;
}

inline QString hex(const std::vector<uint8_t>& bytes) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex());
}

}  // namespace kittest
