/*
 * Moves rows between a ClientDataSet and the database. fetch() runs the dataset's query, creates
 * fields from the columns when none are defined, and loads the rows straight into column storage.
 * apply() turns the change log into INSERT, UPDATE and DELETE statements through ApplyRun, then
 * settles the log and passes refused rows to the reconcile handler. In a transaction of the caller
 * the outcome is known only later, so the log entries share an Epoch with UpdateTransaction, which
 * marks it committed or rolled back at the end.
 */
#include "platform/data/provider.h"

#include "platform/data/fieldvalue.h"
#include "platform/fb/database.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"

#include <QSet>
#include <algorithm>

namespace data {

using detail::ColumnSet;

// --- identifiers ---------------------------------------------------------------------------

QString storedIdentifier(const QString &name)
{
    // Gives the name as the database's system tables hold it: unquoted names are folded to upper
    // case, quoted ones keep their case and lose the quotes. So customer becomes CUSTOMER, while
    // "My""Tab" becomes My"Tab.
    const QString t = name.trimmed();
    if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"'))
        return t.mid(1, t.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return t.toUpper();
}

// The reverse of storedIdentifier(): inner quotes are doubled, so a name with lower case, blanks
// or quotes can be put into SQL text.
QString quotedIdentifier(const QString &storedName)
{
    QString s = storedName;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

// --- UpdateTransaction ---------------------------------------------------------------------

UpdateTransaction::UpdateTransaction(fb::Database &db, const fb::TransactionOptions &options) : tx_(db, options) {}

// A transaction still open is rolled back. Errors are swallowed because a destructor must not
// throw, and the epoch is ended in any case so that no log entry waits for an outcome that never
// comes.
UpdateTransaction::~UpdateTransaction()
{
    if (tx_.inTransaction()) {
        try {
            tx_.rollback();
        } catch (...) {
        }
    }
    end(detail::Epoch::RolledBack);
}

// Change log entries hold the same Epoch object, so setting its state tells all of them the
// outcome at once. Letting go of the pointer here leaves the object alive for as long as an entry
// refers to it. Without an epoch nothing happens.
void UpdateTransaction::end(detail::Epoch::State how)
{
    if (epoch_) {
        epoch_->state = how;
        epoch_.reset();
    }
}

void UpdateTransaction::start()
{
    tx_.start(); // refuses an active transaction before anything here changes
    // A run that ended behind our back (through transaction()) counts as rolled back: its rows
    // stay pending, which loses nothing.
    end(detail::Epoch::RolledBack);
    // Each run gets an epoch of its own; reusing the old one would mix rows of a finished run with
    // those of the new one.
    epoch_ = std::make_shared<detail::Epoch>();
}

void UpdateTransaction::commit()
{
    tx_.commit(); // on failure the transaction stays active and the rows stay applied in it
    end(detail::Epoch::Committed);
}

// Whether or not the rollback succeeds, the rows count as rolled back, and an error still reaches
// the caller.
void UpdateTransaction::rollback()
{
    try {
        tx_.rollback();
    } catch (...) {
        end(detail::Epoch::RolledBack);
        throw;
    }
    end(detail::Epoch::RolledBack);
}

// --- Provider: reading ---------------------------------------------------------------------

namespace {

constexpr int kSqlShort = 500, kSqlLong = 496;

int bytesPerChar(unsigned charset)
{
    switch (charset) {
    case 3: return 3; // UNICODE_FSS
    case 4: return 4; // UTF8
    default: return 1;
    }
}

bool isUtf8(unsigned charset) { return charset == 3 || charset == 4; }

FieldDef defFromColumn(const fb::Column &c, const QString &name)
{
    FieldDef d;
    d.name = name;
    switch (c.kind) {
    case fb::FieldKind::SmallInt: d.type = FieldType::SmallInt; break;
    case fb::FieldKind::Integer: d.type = FieldType::Integer; break;
    case fb::FieldKind::BigInt: d.type = FieldType::LargeInt; break;
    case fb::FieldKind::Numeric:
        d.type = FieldType::Bcd;
        // The precision is derived from the storage width: a 16-bit NUMERIC counts as 4 digits, a
        // 32-bit one as 9 and others as 18.
        d.size = c.sqlType == kSqlShort ? 4 : (c.sqlType == kSqlLong ? 9 : 18);
        // The column gives its scale as a negative power of ten, while FieldDef counts digits
        // after the point: -2 becomes 2.
        d.scale = -c.scale;
        break;
    case fb::FieldKind::Float:
    case fb::FieldKind::Double: d.type = FieldType::Float; break;
    case fb::FieldKind::Char:
        d.type = FieldType::FixedChar;
        // The column length is in bytes and the field size in characters: a CHAR(10) in UTF8 has
        // length 40, and 40 / 4 gives 10.
        d.size = int(c.length) / bytesPerChar(c.charset);
        break;
    case fb::FieldKind::VarChar:
    case fb::FieldKind::Null:
        d.type = FieldType::String;
        d.size = int(c.length) / bytesPerChar(c.charset);
        break;
    case fb::FieldKind::Date: d.type = FieldType::Date; break;
    case fb::FieldKind::Time: d.type = FieldType::Time; break;
    case fb::FieldKind::Timestamp: d.type = FieldType::DateTime; break;
    case fb::FieldKind::Boolean: d.type = FieldType::Boolean; break;
    case fb::FieldKind::TextBlob: d.type = FieldType::Memo; break;
    case fb::FieldKind::BinaryBlob:
    case fb::FieldKind::Other: d.type = FieldType::Blob; break;
    }
    // apply() needs the real table and column; the field's own name may be an alias from the
    // query.
    d.originTable = c.relation;
    d.originColumn = c.name;
    return d;
}

// Tells whether a field defined in code can be loaded from a column of this kind. The test is by
// family, not by exact type: any integer column suits an integer field, and a Boolean field may
// sit on an integer column.
bool compatible(FieldType t, fb::FieldKind k)
{
    using K = fb::FieldKind;
    // A column without a type can only deliver NULL, which any field can hold.
    if (k == K::Null) return true;
    const bool integer = k == K::SmallInt || k == K::Integer || k == K::BigInt;
    const bool number = integer || k == K::Numeric || k == K::Float || k == K::Double;
    const bool text = k == K::Char || k == K::VarChar || k == K::TextBlob;
    switch (t) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: return text;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: return integer;
    case FieldType::Boolean: return k == K::Boolean || integer;
    case FieldType::Float:
    case FieldType::Bcd: return number;
    case FieldType::Date:
    case FieldType::DateTime: return k == K::Date || k == K::Timestamp;
    case FieldType::Time: return k == K::Time || k == K::Timestamp;
    case FieldType::Blob: return k == K::BinaryBlob || text;
    }
    return false;
}

// Binds by the kind of value held. Positions start at 0 and follow the order of the question marks
// in the SQL.
void bindValue(fb::Statement &st, int i, const Value &v)
{
    struct B {
        fb::Statement &st;
        int i;
        void operator()(std::monostate) const { st.setNull(i); }
        void operator()(bool b) const { st.setText(i, b ? QStringLiteral("TRUE") : QStringLiteral("FALSE")); }
        void operator()(std::int64_t n) const { st.setInt64(i, n); }
        void operator()(double d) const { st.setDouble(i, d); }
        void operator()(const Money &m) const { st.setMoney(i, m); }
        void operator()(const QString &s) const { st.setText(i, s); }
        void operator()(const QDate &d) const { st.setDate(i, d); }
        void operator()(const QTime &t) const { st.setTime(i, t); }
        void operator()(const QDateTime &t) const { st.setDateTime(i, t); }
        void operator()(const QByteArray &b) const { st.setBytes(i, b); }
    };
    std::visit(B{st, i}, v);
}

} // namespace

Provider::Provider(fb::Database &db) : db_(&db) {}
Provider::~Provider() = default;

void Provider::bindParams(const ClientDataSet &ds, fb::Statement &st) const
{
    // Each placeholder holds the index of its parameter, so a name used twice in the query is
    // bound twice from one item: with placeholders 0, 1, 0 the first and third marks get the same
    // value.
    const auto &ph = ds.placeholders_;
    // The dataset's parse and the prepared statement must agree on the number of marks. The error
    // names the first position without a partner: with 2 against 3 that is 2, counted from 0.
    if (int(ph.size()) != st.paramCount())
        throw DataSetError(texts::noParameterValue(QString::number(std::min<int>(int(ph.size()), st.paramCount()))));
    for (std::size_t i = 0; i < ph.size(); ++i) {
        const auto &item = ds.params_.items_[std::size_t(ph[i])];
        // A parameter that was never set is an error; one set to NULL is fine and is bound as
        // NULL.
        if (!item.set) throw DataSetError(texts::noParameterValue(item.name.isEmpty() ? QString::number(ph[i]) : item.name));
        bindValue(st, int(i), item.value);
    }
}

// Works in a fixed order: run the query, settle the field list, match fields to columns, prepare
// the storage, then load the rows. Missing or unsuitable columns are reported before
// prepareStorage() is called.
void Provider::fetch(ClientDataSet &ds)
{
    std::unique_ptr<fb::Transaction> own;
    // With a read transaction given, the query runs in it and it is left open afterwards.
    // Otherwise a read-only one is made for this call and committed at the end.
    fb::Transaction *tx = readTx_;
    if (!tx) {
        fb::TransactionOptions o;
        o.readOnly = true;
        own = std::make_unique<fb::Transaction>(*db_, o);
        own->start();
        tx = own.get();
    } else {
        tx->ensureStarted();
    }
    fb::Statement st(*tx);
    st.prepare(ds.parsedSql_);
    bindParams(ds, st);
    st.execute();

    // Fields are created from the columns only when no Data field is defined. Calculated fields
    // alone don't count, so a dataset may add them to an otherwise automatic field list.
    bool anyStored = false;
    for (const auto &f : ds.fields_) anyStored = anyStored || f.def.kind == FieldKind::Data;
    if (!anyStored) {
        QSet<QString> used;
        for (const auto &f : ds.fields_) used.insert(f.def.name.toUpper());
        for (int c = 0; c < st.columnCount(); ++c) {
            QString name = st.column(c).alias;
            if (name.isEmpty()) name = QStringLiteral("COLUMN%1").arg(c + 1);
            QString unique = name;
            // Names must be unique without regard to case, also against the calculated fields
            // already present: columns ID, NAME, ID become ID, NAME and ID_1.
            for (int n = 1; used.contains(unique.toUpper()); ++n) unique = name + u'_' + QString::number(n);
            used.insert(unique.toUpper());
            ClientDataSet::FieldSlot s;
            s.def = defFromColumn(st.column(c), unique);
            s.dynamic = true;
            ds.fields_.push_back(s);
        }
        ds.rebuildNameIndex();
    }

    // What the row loop needs for one field, worked out once so that no name lookup or type check
    // is repeated for each row.
    struct Loader {
        int col, src;
        FieldType type;
        int scale;
        bool fastText;
    };
    std::vector<Loader> loaders;
    std::vector<int> sources(ds.fields_.size(), -1);
    for (std::size_t i = 0; i < ds.fields_.size(); ++i) {
        auto &f = ds.fields_[i];
        if (f.def.kind != FieldKind::Data) continue;
        int src = -1;
        if (f.dynamic) {
            // Dynamic fields were made from the columns in order (duplicate names renamed).
            int k = 0;
            // The column number is the count of dynamic fields before this one. With fields calc,
            // ID, NAME the last has one dynamic field ahead of it and reads column 1. A lookup by
            // name would fail for a renamed duplicate such as ID_1.
            for (std::size_t j = 0; j < i; ++j) k += ds.fields_[j].dynamic ? 1 : 0;
            src = k < st.columnCount() ? k : -1;
        } else {
            src = st.columnIndex(f.def.name);
        }
        if (src < 0) throw DataSetError(texts::fieldNotFound(ds.ownerName(), f.def.name));
        const fb::Column &c = st.column(src);
        if (!compatible(f.def.type, c.kind)) throw DataSetError(texts::fieldTypeMismatch(ds.ownerName(), f.def.name));
        // Filled again on each fetch, for fields defined in code too; resolveTable() relies on it
        // to choose the table and the columns to write.
        f.def.originTable = c.relation;
        f.def.originColumn = c.name;
        sources[i] = src;
    }
    ds.prepareStorage();
    // A second pass, because f.col is to be read only after prepareStorage() has run.
    for (std::size_t i = 0; i < ds.fields_.size(); ++i) {
        const auto &f = ds.fields_[i];
        if (sources[i] < 0) continue;
        const fb::Column &c = st.column(sources[i]);
        const bool plainText = (c.kind == fb::FieldKind::Char || c.kind == fb::FieldKind::VarChar);
        // Text in a charset other than the UTF ones can be copied as raw bytes, without building a
        // QString for each cell. Text blobs are left out, since they are not plain character
        // columns.
        loaders.push_back({f.col, sources[i], f.def.type, f.def.scale, plainText && !isUtf8(c.charset)});
    }

    ColumnSet &data = ds.data_;
    while (st.fetch()) {
        const std::uint32_t row = ds.allocRow();
        ds.natural_.push_back(row);
        for (const Loader &l : loaders) {
            if (st.isNull(l.src)) continue; // a new row is all NULL
            switch (l.type) {
            case FieldType::String:
            case FieldType::FixedChar:
            case FieldType::Memo: {
                if (l.fastText) {
                    const std::string_view v = st.textView(l.src);
                    data.setTextCp1252(l.col, row, v.data(), v.size());
                } else {
                    data.setText(l.col, row, st.asString(l.src));
                }
                break;
            }
            case FieldType::SmallInt:
            case FieldType::Integer:
            case FieldType::LargeInt: data.setInt(l.col, row, st.asInt64(l.src)); break;
            case FieldType::Boolean: data.setInt(l.col, row, st.asBool(l.src) ? 1 : 0); break;
            case FieldType::Float: data.setReal(l.col, row, st.asDouble(l.src)); break;
            // Only the units are stored, so the value must first be brought to the field's scale:
            // 12.5 at scale 2 is kept as 1250.
            case FieldType::Bcd: data.setInt(l.col, row, st.asMoney(l.src).rescaled(l.scale).units()); break;
            case FieldType::Date: data.setInt(l.col, row, st.asDate(l.src).toJulianDay()); break;
            case FieldType::Time: data.setInt(l.col, row, st.asTime(l.src).msecsSinceStartOfDay()); break;
            case FieldType::DateTime: {
                const QDateTime t = st.asDateTime(l.src);
                // Day and time are packed into one integer of milliseconds counted from Julian day
                // 0; 06:00 adds 21600000 to the day's part.
                data.setInt(l.col, row, t.date().toJulianDay() * 86400000LL + t.time().msecsSinceStartOfDay());
                break;
            }
            case FieldType::Blob: data.setBytes(l.col, row, st.asBytes(l.src)); break;
            }
        }
    }
    // Only the transaction made here is ended. The caller's may hold other work.
    if (own) own->commit();
}

// Returns the key's column names in key order, or an empty list when the table has no primary key.
// The table name must be in stored form, since it is compared with the system tables as it stands.
QStringList Provider::primaryKey(fb::Transaction &tx, const QString &table)
{
    auto it = keys_.constFind(table);
    if (it != keys_.constEnd()) return *it;
    fb::Statement st(tx);
    st.prepare(QStringLiteral(
        "SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
        "WHERE C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
        "ORDER BY S.RDB$FIELD_POSITION"));
    st.setText(0, table);
    st.execute();
    QStringList cols;
    while (st.fetch()) cols << st.asString(0).trimmed();
    // An empty result is remembered as well, so a table without a key is not queried again on
    // every apply.
    keys_.insert(table, cols);
    return cols;
}

// --- Provider: writing ---------------------------------------------------------------------

namespace detail {

// The working state of one apply(): the target table, the fields that belong to it and the
// prepared statements. resolveTable() must run first, because the other methods rely on fields,
// column and pk.
struct ApplyRun {
    using Change = ClientDataSet::Change;
    static constexpr std::uint32_t npos = ClientDataSet::npos;

    ClientDataSet &ds;
    Provider &p;
    fb::Transaction &tx;
    QString table;       // as stored
    QStringList pk;      // stored column names
    std::vector<int> fields;     // fields that belong to the table
    std::vector<QString> column; // their stored column names (by field index)
    // Statements by SQL text. They are tied to tx, so apply() empties this before that transaction
    // is ended or rolled back to its savepoint.
    QHash<QString, std::shared_ptr<fb::Statement>> cache;

    struct Item {
        std::uint32_t row;
        UpdateKind kind;
        std::uint32_t oldRow; // row that holds the values the database has
        std::uint64_t seq;
    };

    ApplyRun(ClientDataSet &d, Provider &pr, fb::Transaction &t) : ds(d), p(pr), tx(t) {}

    void resolveTable()
    {
        // The table comes from the provider's setting, then from the handler, then from the query
        // if its fields come from just one table. A join with neither setting nor handler ends in
        // the error below.
        QString t = p.tableName();
        if (t.isEmpty() && p.onGetTableName) t = p.onGetTableName(ds);
        QSet<QString> relations;
        for (const auto &f : ds.fields_)
            if (f.def.kind == FieldKind::Data && !f.def.originTable.isEmpty()) relations.insert(f.def.originTable);
        if (t.isEmpty() && relations.size() == 1) t = *relations.begin();
        if (t.trimmed().isEmpty()) throw DataSetError(texts::noTableName());
        table = storedIdentifier(t);
        // With a single source table its fields are accepted even if the target has another name,
        // so rows read from a view can be written to the table behind it. In a join only the
        // fields of the target table count.
        const bool single = relations.size() <= 1;
        column.assign(ds.fields_.size(), QString());
        for (std::size_t i = 0; i < ds.fields_.size(); ++i) {
            const FieldDef &d = ds.fields_[i].def;
            if (d.kind != FieldKind::Data) continue;
            if (d.originTable.isEmpty()) {
                // An expression of a query that reads tables is no column of them; without any
                // metadata (a dataset made in memory) the field's name is the column's.
                if (!relations.isEmpty()) continue;
            } else if (d.originTable != table && !single) {
                continue; // another table of a join
            }
            fields.push_back(int(i));
            column[i] = d.originColumn.isEmpty() ? storedIdentifier(d.name) : d.originColumn;
        }
        pk = p.primaryKey(tx, table);
    }

    Value cell(int f, std::uint32_t row) const
    {
        const auto &s = ds.fields_[std::size_t(f)];
        return ds.readCell({&ds.data_, row, s.col}, s.def);
    }
    bool changed(int f, const Item &it) const
    {
        // Compares the stored cells of the two rows, so oldRow must be a real row; an Insert has
        // none and must not come here.
        const int col = ds.fields_[std::size_t(f)].col;
        return !ds.data_.sameCell(col, it.row, ds.data_, it.oldRow);
    }
    ProviderFlags flags(int f) const { return ds.fields_[std::size_t(f)].def.providerFlags; }
    bool comparable(int f) const
    {
        const FieldType t = ds.fields_[std::size_t(f)].def.type;
        return t != FieldType::Memo && t != FieldType::Blob;
    }

    // Fields flagged InKey win. The database's primary key is used only when no field carries the
    // flag.
    std::vector<int> keyFields() const
    {
        std::vector<int> keys;
        for (int f : fields)
            if (flags(f) & InKey) keys.push_back(f);
        if (keys.empty())
            for (int f : fields)
                if (pk.contains(column[std::size_t(f)])) keys.push_back(f);
        return keys;
    }

    // Chooses the fields that find the row; their values are later taken from oldRow. WhereAll
    // notices any foreign change to a compared field, WhereKeyOnly notices none, and WhereChanged
    // looks at the key and the fields this edit touches. With key ID and an edited NAME, the last
    // one tests ID and NAME.
    std::vector<int> whereFields(const Item &it) const
    {
        const std::vector<int> keys = keyFields();
        std::vector<int> out;
        switch (p.updateMode()) {
        case UpdateMode::WhereKeyOnly: out = keys; break;
        case UpdateMode::WhereAll:
            for (int f : fields)
                if ((flags(f) & (InWhere | InKey)) && comparable(f)) out.push_back(f);
            break;
        case UpdateMode::WhereChanged:
            out = keys;
            if (it.kind == UpdateKind::Modify)
                for (int f : fields)
                    if ((flags(f) & InWhere) && comparable(f) && changed(f, it)
                        && std::find(out.begin(), out.end(), f) == out.end())
                        out.push_back(f);
            break;
        }
        // Without a condition the statement would hit every row of the table, so it is refused.
        if (out.empty()) throw DataSetError(texts::noKeySpecified());
        return out;
    }

    // Whether the WHERE clause pins the whole primary key to values, so it finds one row at most.
    bool findsOneRow(const std::vector<int> &where, const Item &it) const
    {
        // A key column tested with IS NULL doesn't count as pinned, and neither does a table
        // without a primary key; applyOne() then takes a savepoint before it writes.
        if (pk.isEmpty()) return false;
        for (const QString &k : pk) {
            bool found = false;
            for (int f : where)
                if (column[std::size_t(f)] == k && !isNull(cell(f, it.oldRow))) found = true;
            if (!found) return false;
        }
        return true;
    }

    fb::Statement &statement(const QString &sql)
    {
        // Rows that change the same columns give the same SQL text and share one prepared
        // statement. The reference stays good when the cache grows, because the map holds pointers
        // and not the statements.
        auto it = cache.find(sql);
        if (it != cache.end()) return **it;
        auto st = std::make_shared<fb::Statement>(tx);
        st->prepare(sql);
        cache.insert(sql, st);
        return *st;
    }

    void exec(const QString &sql) { p.database().executeImmediate(tx, sql); }

    // Writes one row; throws the database's or the dataset's error when it is refused.
    void applyOne(const Item &it)
    {
        // The handler runs before any cell is read, so the SQL is built from the row as the
        // handler leaves it.
        if (p.beforeUpdateRecord) p.beforeUpdateRecord(ds, it.kind);
        const QString t = quotedIdentifier(table);
        std::vector<Value> binds;
        QString sql;
        std::vector<int> where;
        if (it.kind == UpdateKind::Insert) {
            QStringList cols, marks;
            for (int f : fields) {
                if (!(flags(f) & InUpdate)) continue;
                Value v = cell(f, it.row);
                // NULL columns are left out of the INSERT, so the table's own defaults can take
                // effect.
                if (isNull(v)) continue;
                cols << quotedIdentifier(column[std::size_t(f)]);
                marks << QStringLiteral("?");
                binds.push_back(std::move(v));
            }
            // A row with nothing but NULL has no column list, and an INSERT with empty brackets is
            // not valid SQL.
            sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t)
                                 : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(t, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        } else {
            QStringList sets;
            if (it.kind == UpdateKind::Modify) {
                for (int f : fields) {
                    if (!(flags(f) & InUpdate) || !changed(f, it)) continue;
                    sets << quotedIdentifier(column[std::size_t(f)]) + QStringLiteral(" = ?");
                    // The SET values are bound before the WHERE values because the question marks
                    // are numbered as they appear in the text: SET NAME = ? is 0 and WHERE ID = ?
                    // is 1.
                    binds.push_back(cell(f, it.row));
                }
                if (sets.isEmpty()) {
                    if (p.afterUpdateRecord) p.afterUpdateRecord(ds, it.kind);
                    return; // nothing the table holds has changed
                }
            }
            where = whereFields(it);
            QStringList conds;
            for (int f : where) {
                Value v = cell(f, it.oldRow);
                const QString c = quotedIdentifier(column[std::size_t(f)]);
                // In SQL a comparison with NULL by = is never true, so such a row would not be
                // found. IS NULL has no mark, hence no bind.
                if (isNull(v)) {
                    conds << c + QStringLiteral(" IS NULL");
                } else {
                    conds << c + QStringLiteral(" = ?");
                    binds.push_back(std::move(v));
                }
            }
            sql = it.kind == UpdateKind::Modify
                ? QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(t, sets.join(QStringLiteral(", ")), conds.join(QStringLiteral(" AND ")))
                : QStringLiteral("DELETE FROM %1 WHERE %2").arg(t, conds.join(QStringLiteral(" AND ")));
        }
        fb::Statement &st = statement(sql);
        for (std::size_t i = 0; i < binds.size(); ++i) bindValue(st, int(i), binds[i]);
        // The savepoint costs extra statements, so it is taken only when the WHERE clause might
        // match several rows.
        const bool guard = it.kind != UpdateKind::Insert && !findsOneRow(where, it);
        if (guard) exec(QStringLiteral("SAVEPOINT LX_APPLY_ROW"));
        st.execute();
        const std::uint64_t n = st.rowsAffected();
        if (it.kind != UpdateKind::Insert) {
            // No row matched: someone else changed or deleted it since it was read. The throw
            // makes this a refused row in apply().
            if (n == 0) throw DataSetError(texts::recordChanged());
            if (n > 1) {
                // Never leave a change that hit several rows in the transaction.
                exec(QStringLiteral("ROLLBACK TO SAVEPOINT LX_APPLY_ROW"));
                throw DataSetError(texts::tooManyRecords());
            }
        }
        if (p.afterUpdateRecord) p.afterUpdateRecord(ds, it.kind);
    }

    // The row as the table holds it now, found by its key; nullopt when it is gone.
    std::optional<std::vector<Value>> serverRow(fb::Transaction &rtx, const Item &it)
    {
        std::vector<int> keys = keyFields();
        if (keys.empty()) return std::nullopt;
        QStringList cols, conds;
        for (int f : fields) cols << quotedIdentifier(column[std::size_t(f)]);
        std::vector<Value> binds;
        // An inserted row has no oldRow, so its own new key values are used for the lookup.
        const std::uint32_t keyRow = it.kind == UpdateKind::Insert ? it.row : it.oldRow;
        for (int f : keys) {
            Value v = cell(f, keyRow);
            const QString c = quotedIdentifier(column[std::size_t(f)]);
            if (isNull(v)) conds << c + QStringLiteral(" IS NULL");
            else { conds << c + QStringLiteral(" = ?"); binds.push_back(std::move(v)); }
        }
        fb::Statement st(rtx);
        st.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                       .arg(cols.join(QStringLiteral(", ")), quotedIdentifier(table), conds.join(QStringLiteral(" AND "))));
        for (std::size_t i = 0; i < binds.size(); ++i) bindValue(st, int(i), binds[i]);
        st.execute();
        if (!st.fetch()) return std::nullopt;
        std::vector<Value> out;
        // The result runs parallel to fields: entry i belongs to fields[i]. writeRow() and the
        // Merge action depend on this order.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const FieldDef &d = ds.fields_[std::size_t(fields[i])].def;
            Value v;
            if (!st.isNull(int(i))) {
                switch (d.type) {
                case FieldType::String:
                case FieldType::FixedChar:
                case FieldType::Memo: v = st.asString(int(i)); break;
                case FieldType::SmallInt:
                case FieldType::Integer:
                case FieldType::LargeInt: v = st.asInt64(int(i)); break;
                case FieldType::Boolean: v = st.asBool(int(i)); break;
                case FieldType::Float: v = st.asDouble(int(i)); break;
                case FieldType::Bcd: v = st.asMoney(int(i)).rescaled(d.scale); break;
                case FieldType::Date: v = st.asDate(int(i)); break;
                case FieldType::Time: v = st.asTime(int(i)); break;
                case FieldType::DateTime: v = st.asDateTime(int(i)); break;
                case FieldType::Blob: v = st.asBytes(int(i)); break;
                }
            }
            out.push_back(std::move(v));
        }
        return out;
    }

    void writeRow(std::uint32_t row, const std::vector<Value> &values)
    {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const auto &s = ds.fields_[std::size_t(fields[i])];
            ClientDataSet::writeCell(ds.data_, row, s.col, s.def, values[i]);
        }
    }
};

} // namespace detail

// Writes the pending changes in order and returns the number of refused rows. A negative maxErrors
// means no limit; otherwise one failure more than the limit stops the run and undoes all of it, so
// with 0 the first refusal takes everything back. Refused rows are counted even if the reconcile
// handler deals with them afterwards.
int Provider::apply(ClientDataSet &ds, int maxErrors, UpdateTransaction *given)
{
    using detail::ApplyRun;
    using Item = ApplyRun::Item;
    constexpr std::uint32_t npos = ClientDataSet::npos;

    ds.checkBrowseMode();
    ds.resolveEpochs();
    if (!given && updateTx_ && updateTx_->inTransaction()) given = updateTx_;
    // The transaction was ended directly and not through UpdateTransaction, so its epoch is closed
    // as rolled back before a new run starts.
    if (given && given->epoch_ && !given->tx_.inTransaction()) given->end(detail::Epoch::RolledBack);
    if (given && !given->inTransaction()) given->start();
    // Null means the changes are committed in a transaction of this call; below it decides whether
    // the log is settled now or later.
    const std::shared_ptr<detail::Epoch> epoch = given ? given->epoch_ : nullptr;

    std::vector<Item> items;
    for (auto &[row, c] : ds.log_) {
        if (c.epoch) {
            // An entry already applied in an open transaction is sent again only if it belongs to
            // this same run and was edited since; a row deleted there has nothing left to send.
            if (c.epoch != epoch || !c.changedSinceApply || c.appliedAs == UpdateKind::Delete) continue;
            const bool gone = ds.kind_[row] == ClientDataSet::Deleted;
            // The database already holds this row inside the transaction, so even a row that began
            // as an insert is now updated or deleted, and it is compared with the snapshot taken
            // at the last apply.
            items.push_back({row, gone ? UpdateKind::Delete : UpdateKind::Modify, c.snapshot, c.seq});
            continue;
        }
        switch (c.status) {
        case UpdateStatus::Inserted: items.push_back({row, UpdateKind::Insert, npos, c.seq}); break;
        case UpdateStatus::Modified: items.push_back({row, UpdateKind::Modify, c.original, c.seq}); break;
        case UpdateStatus::Deleted:
            // A row deleted without an earlier edit has no separate original, so the row itself
            // still holds the database's values.
            items.push_back({row, UpdateKind::Delete, c.original == npos ? row : c.original, c.seq});
            break;
        case UpdateStatus::Unmodified: break;
        }
    }
    if (items.empty()) return 0;
    // The changes are replayed in the order of their sequence numbers, which matters when one row
    // depends on another, such as a deletion that frees a key for a later insert.
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.seq < b.seq; });

    std::unique_ptr<fb::Transaction> own;
    if (!given) {
        own = std::make_unique<fb::Transaction>(*db_);
        own->start();
    }
    fb::Transaction &tx = given ? given->tx_ : *own;
    ApplyRun run(ds, *this, tx);
    run.resolveTable();

    // Inside the caller's transaction the apply must be able to take back its own rows.
    if (given) run.exec(QStringLiteral("SAVEPOINT LX_APPLY"));

    struct Failure {
        Item item;
        QString message;
        int sqlCode = 0;
        std::vector<std::intptr_t> gds;
    };
    std::vector<Item> done;
    std::vector<Failure> failed;
    try {
        for (const Item &it : items) {
            // The inner try catches refusals by the database or the dataset, so one bad row
            // doesn't stop the others. Any other exception passes to the outer catch and ends the
            // run.
            try {
                run.applyOne(it);
                done.push_back(it);
            } catch (const fb::FbError &e) {
                failed.push_back({it, e.message(), e.sqlCode(), e.gdsCodes()});
            } catch (const DataSetError &e) {
                failed.push_back({it, e.message(), 0, {}});
            }
            // With maxErrors 2, two refusals are tolerated and the third leaves the loop.
            if (maxErrors >= 0 && int(failed.size()) > maxErrors) break;
        }
    } catch (...) {
        // Something other than a refused row (a handler's exception): keep nothing of this apply.
        run.cache.clear();
        if (given) {
            try {
                run.exec(QStringLiteral("ROLLBACK TO SAVEPOINT LX_APPLY"));
            } catch (...) {
            }
        }
        throw;
    }
    const int errors = int(failed.size());
    const bool keep = maxErrors < 0 || errors <= maxErrors;
    run.cache.clear();
    if (own) {
        // If the commit throws, the exception leaves before the log below is touched, so the
        // changes are still pending.
        if (keep) own->commit();
        else own->rollback();
    } else {
        run.exec(keep ? QStringLiteral("RELEASE SAVEPOINT LX_APPLY") : QStringLiteral("ROLLBACK TO SAVEPOINT LX_APPLY"));
    }

    // Settle the change log: at once for a committed own transaction, at the end of the caller's
    // transaction otherwise.
    if (keep) {
        std::vector<std::uint32_t> gone;
        for (const Item &it : done) {
            auto &c = ds.log_.at(it.row);
            // Committed for good: the old versions and the log entry are released, and a deleted
            // row goes away with them.
            if (!epoch) {
                ds.freeRow(c.original);
                ds.freeRow(c.snapshot);
                if (it.kind == UpdateKind::Delete) {
                    gone.push_back(it.row);
                    ds.freeRow(it.row);
                }
                ds.log_.erase(it.row);
                continue;
            }
            // Counted once per entry, when it first joins the epoch. A second apply in the same
            // transaction finds c.epoch set.
            if (!c.epoch) {
                c.epoch = epoch;
                ++ds.pendingEpochs_;
            }
            c.appliedAs = it.kind;
            ds.freeRow(c.snapshot);
            // The snapshot is the row as the database now has it inside the transaction, and the
            // next apply compares with it. A deleted row needs none.
            c.snapshot = it.kind == UpdateKind::Delete ? npos : ds.shadowCopy(it.row);
            c.changedSinceApply = false;
        }
        ds.removeFromNatural(gone);
    }

    // Each refused row goes to the reconcile handler.
    bool reshaped = false;
    std::unique_ptr<fb::Transaction> readTx;
    // Opens the read transaction only when an action first needs the server's row. With the
    // caller's transaction still active that one is used, so the row is seen with the changes
    // already made in it.
    auto serverTx = [&]() -> fb::Transaction & {
        if (given && given->inTransaction()) return given->tx_;
        if (!readTx) {
            fb::TransactionOptions o;
            o.readOnly = true;
            readTx = std::make_unique<fb::Transaction>(*db_, o);
            readTx->start();
        }
        return *readTx;
    };
    for (Failure &f : failed) {
        // Without a handler the refused rows simply stay in the change log, ready for another
        // apply.
        if (!ds.onReconcileError) break;
        ReconcileError e;
        e.ds_ = &ds;
        // For a deletion the handler is shown the values the database had; for the other kinds,
        // the edited row.
        e.row_ = f.item.kind == UpdateKind::Delete ? f.item.oldRow : f.item.row;
        e.entryRow_ = f.item.row;
        e.message_ = f.message;
        e.kind_ = f.item.kind;
        e.sqlCode_ = f.sqlCode;
        e.gds_ = f.gds;
        ReconcileAction action = ReconcileAction::Skip;
        ds.onReconcileError(ds, e, action);
        if (action == ReconcileAction::Abort) break;
        const std::uint32_t row = f.item.row;
        switch (action) {
        case ReconcileAction::Skip:
        case ReconcileAction::Abort: break;
        case ReconcileAction::Correct:
            // Corrections pass through normalize() like any input, so a value that doesn't fit the
            // field throws. The log entry remains, and the corrected row is sent by the next
            // apply.
            for (const auto &[name, v] : e.corrections_) {
                const int fi = ds.field(name).index();
                const auto &s = ds.fields_[std::size_t(fi)];
                ClientDataSet::writeCell(ds.data_, row, s.col, s.def, detail::normalize(s.def, v));
            }
            reshaped = true;
            break;
        case ReconcileAction::Cancel:
            ds.revertRow(row);
            reshaped = true;
            break;
        case ReconcileAction::Refresh: {
            // Read before revertRow(), because the lookup takes its key from the row versions this
            // change still holds.
            const auto server = run.serverRow(serverTx(), f.item);
            const bool inserted = f.item.kind == UpdateKind::Insert;
            ds.revertRow(row);
            if (server && !inserted) run.writeRow(row, *server);
            else if (!server && !inserted) {
                ds.removeFromNatural({row});
                ds.freeRow(row);
            }
            reshaped = true;
            break;
        }
        case ReconcileAction::Merge: {
            // Only an edit has both an old and a new version to merge; for the other kinds, or
            // when the server's row is gone, nothing changes.
            if (f.item.kind != UpdateKind::Modify) break;
            const auto server = run.serverRow(serverTx(), f.item);
            if (!server) break;
            auto &c = ds.log_.at(row);
            const std::uint32_t old = c.epoch ? c.snapshot : c.original;
            for (std::size_t i = 0; i < run.fields.size(); ++i) {
                const auto &s = ds.fields_[std::size_t(run.fields[i])];
                // Has to be worked out before the old version is overwritten on the next line. Say
                // NAME was A and the user typed B, CITY was X and untouched, and the server has C
                // and Y. The old version becomes C, Y and the row B, Y, so the next UPDATE sets
                // NAME only and looks for the server's present values.
                const bool untouched = ds.data_.sameCell(s.col, row, ds.data_, old);
                ClientDataSet::writeCell(ds.data_, old, s.col, s.def, (*server)[i]);
                if (untouched) ClientDataSet::writeCell(ds.data_, row, s.col, s.def, (*server)[i]);
            }
            reshaped = true;
            break;
        }
        }
    }
    if (readTx) readTx->commit();
    if (reshaped) {
        // The current row is remembered by its row number, because its position in the view may
        // shift when the view is rebuilt.
        const std::uint32_t keepRow =
            ds.cur_ >= 0 && std::size_t(ds.cur_) < ds.view_.size() ? ds.view_[std::size_t(ds.cur_)] : npos;
        ds.rebuildView();
        int idx = keepRow == npos ? -1 : ds.viewIndexOf(keepRow);
        // If the current row is gone, the cursor stays at the same position or moves to the last
        // row: position 5 in a view of 3 rows becomes 2. An empty view gives -1.
        if (idx < 0) idx = ds.view_.empty() ? -1 : std::min(std::max(ds.cur_, 0), int(ds.view_.size()) - 1);
        ds.cur_ = idx;
        ++ds.version_;
        // Sent only after view and cursor agree again, because listeners such as bound controls
        // read the current record at once.
        emit ds.dataReset();
        emit ds.currentChanged();
    }
    // Comes last, when the row numbers held in items, done and failed are no longer used.
    ds.compactStorage();
    return errors;
}

} // namespace data
