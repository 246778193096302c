/*
 * Gives a test its own copy of the template database in a temporary folder, already attached, and
 * opens further copies on request through openSecond. Those stay in seconds_, one for each kind,
 * until the object is destroyed.
 */
#include "support/test_database.h"

#include "platform/fb/script.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

TestDatabase::TestDatabase(const QString &fileName, const fb::ConnectParams &params)
    : dir_(QDir::tempPath() + QStringLiteral("/lumadex-db-XXXXXX"))
{
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder for the test database");
    path_ = dir_.filePath(fileName);
    copyTemplate(path_);
    db_.attach(path_, params);
}

TestDatabase::~TestDatabase()
{
    // The connections have to close before dir_ deletes the files under them.
    seconds_.clear();
    try {
        db_.detach();
    } catch (...) {
    }
}

fb::ConnectParams TestDatabase::defaultParams()
{
    fb::ConnectParams p;
    p.user = QStringLiteral("SYSDBA");
    return p;
}

void TestDatabase::copyTemplate(const QString &path)
{
    const QString templ = QStringLiteral(LUMADEX_TEMPLATE_DB);
    if (templ.isEmpty() || !QFile::exists(templ))
        throw std::runtime_error("the template database has not been built (db/mkdb.cpp, target template_db)");
    if (!QFile::copy(templ, path)) throw std::runtime_error("cannot copy the template database to " + path.toStdString());
    // The copy takes over the template's permissions, which may be read-only.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

void TestDatabase::exec(fb::Database &db, const QString &script)
{
    fb::Transaction tx(db);
    tx.start();
    // Because of the commits in between, a script that fails later keeps what was done up to its
    // last table or procedure.
    for (const fb::ScriptStatement &s : fb::splitScript(script)) {
        fb::Statement st(tx);
        st.prepare(s.sql);
        st.execute();
        // A new table or procedure can only be used once its creation is committed.
        if (st.type() == fb::StatementType::Ddl) {
            tx.commit();
            tx.start();
        }
    }
    tx.commit();
}

QString TestDatabase::secondPath(Second kind) const
{
    const auto it = seconds_.find(kind);
    return it == seconds_.end() ? QString() : it->second.first;
}

fb::Database &TestDatabase::openSecond(Second kind, const QString &fileName)
{
    auto it = seconds_.find(kind);
    // The file name counts only on the first call for a kind.
    if (it != seconds_.end()) return *it->second.second;
    QString name = fileName;
    if (name.isEmpty())
        name = kind == Second::LastYear ? QStringLiteral("VURM_ANT.FDB") : QStringLiteral("TCE_PCASP.FDB");
    const QString path = dir_.filePath(name);
    copyTemplate(path);
    auto db = std::make_unique<fb::Database>();
    db->attach(path, defaultParams());
    // Taken before the pointer moves; the object itself stays where it is.
    fb::Database &ref = *db;
    seconds_.emplace(kind, std::make_pair(path, std::move(db)));
    return ref;
}
