#pragma once
// A fresh database per test: a copy of the template built from db/schema, in a temporary
// folder, opened with the embedded engine as SYSDBA. Fixture rows go in with exec().

#include "platform/fb/database.h"

#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>

class TestDatabase {
public:
    enum class Second { LastYear, ChartOfAccounts };

    // fileName: the copy's name inside the temporary folder.
    explicit TestDatabase(const QString &fileName = QStringLiteral("VURM_TEST.FDB"),
                          const fb::ConnectParams &params = defaultParams());
    ~TestDatabase();

    static fb::ConnectParams defaultParams();

    fb::Database &db() { return db_; }
    QString path() const { return path_; }
    QString folder() const { return dir_.path(); }

    // Runs a script of ";"-terminated statements (SET TERM understood) in one transaction and
    // commits it; DDL is committed as it goes, so a script can create a table and fill it.
    void exec(const QString &script) { exec(db_, script); }
    static void exec(fb::Database &db, const QString &script);

    // Opens a second database (last year's, the chart of accounts) copied from the template,
    // in the same folder; the same kind asked twice gives the same database.
    fb::Database &openSecond(Second kind, const QString &fileName = {});
    QString secondPath(Second kind) const;

    // Copies the template to path (which must not exist); throws on failure.
    static void copyTemplate(const QString &path);

private:
    QTemporaryDir dir_;
    QString path_;
    fb::Database db_;
    std::map<Second, std::pair<QString, std::unique_ptr<fb::Database>>> seconds_;
};
