/*
 * Qt Test cases, run without a GUI, for a file-backed key-value store. They check that values
 * written by one instance are read back by a fresh instance over the same directory, that removal
 * leaves no file and also succeeds for keys never written, that keys with "../" or a leading "/"
 * still land inside the store's own directory, that stored files carry owner-only read and write
 * permissions, and that a store whose directory cannot be created refuses writes. Each case works
 * in its own QTemporaryDir, which is deleted when the case ends.
 */
#include "platform/FileKeyValueStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFileKeyValueStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesSurviveANewInstance();
    void removedValuesAreGone();
    void keysNeverLeaveTheDirectory();
    void filesAreReadableByTheOwnerOnly();
    void aDirectoryThatCannotBeMadeFailsTheWrite();
};

void TestFileKeyValueStore::valuesSurviveANewInstance()
{
    QTemporaryDir dir;
    {
        // The inner scope destroys this instance before the reopen below, so the values read there
        // can only come from what reached the disk.
        FileKeyValueStore store(dir.path());
        QVERIFY(!store.value(QStringLiteral("sw-theme")));
        QVERIFY(store.setValue(QStringLiteral("sw-theme"), QStringLiteral("dark")));
        // The value holds quotes, braces and a non-ASCII character, so the check covers text that
        // is not plain ASCII.
        QVERIFY(store.setValue(QStringLiteral("spinwell_auth"), QStringLiteral(R"({"nome":"Zé Lavandeira"})")));
        // Writing an existing key again must replace its value: the reopened store has to answer
        // "light", not "dark".
        QVERIFY(store.setValue(QStringLiteral("sw-theme"), QStringLiteral("light")));
    }
    FileKeyValueStore reopened(dir.path());
    QCOMPARE(reopened.value(QStringLiteral("sw-theme")), QStringLiteral("light"));
    QCOMPARE(reopened.value(QStringLiteral("spinwell_auth")), QStringLiteral(R"({"nome":"Zé Lavandeira"})"));
}

void TestFileKeyValueStore::removedValuesAreGone()
{
    QTemporaryDir dir;
    FileKeyValueStore store(dir.path());
    store.setValue(QStringLiteral("pedidoDraftId"), QStringLiteral("12"));
    QVERIFY(store.remove(QStringLiteral("pedidoDraftId")));
    QVERIFY(!store.value(QStringLiteral("pedidoDraftId")));
    // Removing a key that was never written still reports success.
    QVERIFY(store.remove(QStringLiteral("never-written")));
    // After its only key is removed the directory holds no file at all, so remove deletes the file
    // rather than emptying it.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TestFileKeyValueStore::keysNeverLeaveTheDirectory()
{
    QTemporaryDir dir;
    // The store directory does not exist yet, so the first setValue has to create it; its parent
    // is where an escaping key would show up.
    const QString inner = QDir(dir.path()).filePath(QStringLiteral("storage"));
    FileKeyValueStore store(inner);
    QVERIFY(store.setValue(QStringLiteral("../escape"), QStringLiteral("x")));
    QVERIFY(store.setValue(QStringLiteral("/etc/x"), QStringLiteral("y")));
    // Neither "../escape" nor "/etc/x" may leave a file in the parent directory.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    // The two distinct keys give two files inside the store directory.
    QCOMPARE(QDir(inner).entryList(QDir::Files).size(), 2);
    // Reading with the same odd key finds the value again, so the key-to-file mapping gives the
    // same file on write and on read.
    QCOMPARE(store.value(QStringLiteral("../escape")), QStringLiteral("x"));
}

void TestFileKeyValueStore::filesAreReadableByTheOwnerOnly()
{
    QTemporaryDir dir;
    FileKeyValueStore store(dir.path());
    store.setValue(QStringLiteral("spinwell_auth"), QStringLiteral("{}"));
    // Takes the first file in the directory, which must be the one file this single setValue
    // wrote.
    const QString file = QDir(dir.path()).entryInfoList(QDir::Files).constFirst().filePath();
    // The ReadUser and WriteUser bits describe the current user and are masked out; what remains
    // must be exactly owner read and write, with no group or other bits.
    QCOMPARE(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestFileKeyValueStore::aDirectoryThatCannotBeMadeFailsTheWrite()
{
    QTemporaryDir dir;
    const QString blocker = QDir(dir.path()).filePath(QStringLiteral("file"));
    // A plain file now sits where the store's parent directory would have to be, so the store
    // directory below it can never be created.
    QFile(blocker).open(QIODevice::WriteOnly);
    FileKeyValueStore store(QDir(blocker).filePath(QStringLiteral("storage")));
    // The failure shows up as false from setValue, and nothing is readable afterwards.
    QVERIFY(!store.setValue(QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY(!store.value(QStringLiteral("k")));
}

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication and runs every private slot in turn.
QTEST_GUILESS_MAIN(TestFileKeyValueStore)
#include "tst_filekeyvaluestore.moc"
