// The lock of a pass file: held by one process at a time, naming who holds
// it; left behind by a process that ended, it is stale and taken over.
#include "model/pass_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace wl;

// Each test makes its own temporary folder, so no lock file is carried from one test to the next.
class PassLockTest : public QObject {
    Q_OBJECT

private slots:
    // Both locks live in this one test process, so the holder that the refused lock reports must
    // carry this process's own id and host name.
    void oneHolderAtATimeAndItIsNamed() {
        QTemporaryDir dir;
        const QString pass = dir.filePath(QStringLiteral("anna.wlpass"));
        // There is no lock file yet, so passHolder finds nobody.
        QVERIFY(!passHolder(pass));
        PassLock first;
        QCOMPARE(first.take(pass), PassLock::Outcome::Held);
        QVERIFY(first.held());
        QCOMPARE(first.passPath(), pass);
        // Taking the lock leaves a file at passLockPath beside the pass, and that file is what the
        // second lock finds.
        QVERIFY(QFile::exists(passLockPath(pass)));

        PassLock second;
        QCOMPARE(second.take(pass), PassLock::Outcome::HeldElsewhere);
        QVERIFY(!second.held());
        QVERIFY(second.holder());
        const PassHolder& h = *second.holder();
        QCOMPARE(h.process, QCoreApplication::applicationPid());
        QCOMPARE(h.host, QSysInfo::machineHostName());
        // The holding time only has to be within a minute of now, which leaves room for a slow
        // run.
        QVERIFY(qAbs(h.since.secsTo(QDateTime::currentDateTime())) < 60);
        const QString said = h.describe();
        QVERIFY2(said.contains(QStringLiteral("process %1 on %2, since ").arg(h.process).arg(h.host)), qPrintable(said));
        QCOMPARE(passHolder(pass)->process, h.process);

        // Release deletes the lock file, and after that the lock that was refused can take the
        // pass.
        first.release();
        QVERIFY(!passHolder(pass));
        QVERIFY(!QFile::exists(passLockPath(pass)));
        QCOMPARE(second.take(pass), PassLock::Outcome::Held);
        // Moved, it stays held; destroyed, it lets go.
        {
            PassLock moved = std::move(second);
            QVERIFY(moved.held());
        }
        QVERIFY(!QFile::exists(passLockPath(pass)));
    }

    // A lock whose process has ended (a crash, a kill) is stale.
    void aLockLeftByAnEndedProcessIsTakenOver() {
        QTemporaryDir dir;
        const QString pass = dir.filePath(QStringLiteral("anna.wlpass"));
        QProcess ended;
        // `true` exits at once, so its id names a process that has ended. If no id was reported,
        // 999999 is used in its place.
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForFinished(10000));
        const qint64 gone = ended.processId() > 0 ? ended.processId() : 999999;
        QFile lock(passLockPath(pass));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The lock is written by hand in the form the assertions expect: the process id, then the
        // program name, then the host, each on its own line.
        lock.write(QByteArray::number(gone) + "\nwakeline\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        // Asking who holds a stale lock reports nobody and also deletes the lock file, which the
        // next assertion checks.
        QVERIFY(!passHolder(pass));
        QVERIFY(!QFile::exists(passLockPath(pass)));
        // The stale file is written again so that take itself meets it and takes it over.
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(gone) + "\nwakeline\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        PassLock taken;
        QCOMPARE(taken.take(pass), PassLock::Outcome::Held);
    }

    void aFolderThatCannotHoldALockLeavesThePassUnlocked() {
        // For root the folder's permissions do not stop a write, so the lock could still be made.
        if (::geteuid() == 0) QSKIP("root writes in every folder");
        QTemporaryDir dir;
        // With write permission gone, no lock file can be created beside the pass.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        PassLock lock;
        QCOMPARE(lock.take(dir.filePath(QStringLiteral("anna.wlpass"))), PassLock::Outcome::NoLock);
        QVERIFY(!lock.held());
        // The owner's write permission is given back before the temporary folder is removed.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
};

QTEST_GUILESS_MAIN(PassLockTest)
#include "pass_lock_test.moc"
