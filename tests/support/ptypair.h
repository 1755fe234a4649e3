#pragma once
// A pseudo-terminal pair for serial tests: the code under test opens the slave
// by its location, the test owns the raw master end and speaks SLIP on it.

#include "waituntil.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace ZuvTest {

//! SLIP encoding written independently of the code under test.
inline QByteArray slipFrame(const QByteArray &bytes)
{
    QByteArray out("\xC0", 1);
    for (const char c : bytes) {
        switch (quint8(c)) {
        case 0xC0: out += QByteArray("\xDB\xDC", 2); break;
        case 0xDB: out += QByteArray("\xDB\xDD", 2); break;
        default: out += c;
        }
    }
    out += '\xC0';
    return out;
}

//! One's-complement sum of big-endian words, odd last byte as high byte.
inline quint16 onesSum(const QByteArray &d)
{
    quint32 s = 0;
    for (int i = 0; i < d.size(); i += 2)
        s += (quint32(quint8(d[i])) << 8) | (i + 1 < d.size() ? quint8(d[i + 1]) : 0u);
    while (s >> 16)
        s = (s & 0xFFFF) + (s >> 16);
    return quint16(s);
}

//! Checksum field values for udpDatagram.
enum class Checksum { Correct, Zero };

inline QByteArray udpDatagram(const QByteArray &payload, quint16 src, quint16 dst,
                              Checksum checksum = Checksum::Correct, int lengthDelta = 0)
{
    QByteArray d(8, '\0');
    qToBigEndian<quint16>(src, d.data());
    qToBigEndian<quint16>(dst, d.data() + 2);
    qToBigEndian<quint16>(quint16(payload.size() + 8 + lengthDelta), d.data() + 4);
    d += payload;
    if (checksum == Checksum::Correct) {
        quint16 c = quint16(~onesSum(d));
        qToBigEndian<quint16>(c == 0 ? quint16(0xFFFF) : c, d.data() + 6);
    }
    return d;
}

inline quint16 be16(const QByteArray &d, int offset)
{
    return qFromBigEndian<quint16>(d.constData() + offset);
}

class PtyPair
{
public:
    PtyPair()
    {
        char name[256] = {};
        if (::openpty(&mMaster, &mSlave, name, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed: " << errno;
            return;
        }
        makeRaw(mMaster);
        makeRaw(mSlave);
        ::fcntl(mMaster, F_SETFL, ::fcntl(mMaster, F_GETFL) | O_NONBLOCK);
        location = QString::fromLocal8Bit(name);
    }
    ~PtyPair()
    {
        if (mMaster >= 0)
            ::close(mMaster);
        if (mSlave >= 0)
            ::close(mSlave);
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    /*!
     * Writes all bytes to the master. What it cannot take yet goes on in
     * later turns of the event loop, in which the code under test drains the
     * slave; bytes that fit are written at once, without a turn.
     */
    void write(const QByteArray &bytes)
    {
        int done = 0;
        waitUntil([&] {
            while (done < bytes.size()) {
                const ssize_t n = ::write(mMaster, bytes.constData() + done, size_t(bytes.size() - done));
                if (n <= 0)
                    return false;
                done += int(n);
            }
            return true;
        }, 10000);
        EXPECT_EQ(done, bytes.size());
    }

    /*!
     * Whether the code under test has read every byte written to the master
     * so far, within ms. The bytes reach the slave's queue through the
     * kernel's own worker, not at once, and the code under test reads only
     * while the event loop runs: first they arrive, then the event loop runs
     * until the queue is empty. Meant after a write the master took whole.
     */
    bool waitUntilRead(int ms = 3000)
    {
        const QDeadlineTimer deadline(ms);
        pollfd arrived{mSlave, POLLIN, 0};
        if (::poll(&arrived, 1, int(deadline.remainingTime())) <= 0)
            return false;
        return waitUntil([this] {
            int queued = 0;
            return ::ioctl(mSlave, FIONREAD, &queued) == 0 && queued == 0;
        }, int(deadline.remainingTime()));
    }

    //! Every byte that the code under test has written so far.
    QByteArray readAvailable()
    {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(mMaster, buf, sizeof buf);
            if (n <= 0)
                break;
            mRaw.append(buf, int(n));
        }
        const QByteArray all = mRaw;
        mRaw.clear();
        return all;
    }

    //! Collects decoded frames until at least count are there or ms pass.
    QList<QByteArray> frames(int count, int ms = 3000)
    {
        waitUntil([&] {
            collect();
            return mFrames.size() >= count;
        }, ms);
        QList<QByteArray> out;
        out.swap(mFrames);
        return out;
    }

    QString location;

private:
    static void makeRaw(int fd)
    {
        termios t {};
        ::tcgetattr(fd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }

    void collect()
    {
        for (const char c : readAvailable()) {
            const quint8 b = quint8(c);
            if (b == 0xC0) {
                if (!mPartial.isEmpty())
                    mFrames.append(mPartial);
                mPartial.clear();
            } else if (mEscaped) {
                mPartial += b == 0xDC ? '\xC0' : b == 0xDD ? '\xDB' : c;
                mEscaped = false;
            } else if (b == 0xDB) {
                mEscaped = true;
            } else {
                mPartial += c;
            }
        }
    }

    int mMaster = -1;
    int mSlave = -1;
    QByteArray mRaw;
    QByteArray mPartial;
    bool mEscaped = false;
    QList<QByteArray> mFrames;
};

} // namespace ZuvTest
