/*
 * Runs one SQL statement from preparation to typed reading of its rows. prepare asks the server
 * for the input and output descriptions, the setters store values in params_, and execute packs
 * them into a message buffer. Rows then land in outBuf_, from a cursor through fetch or directly
 * from execute for a single row, and the getters decode cells at the offsets kept in slots_. The
 * statement registers with the shared Connection so that a detach can release it. Preparing again
 * discards the previous handles, columns and bound values.
 */
#include "platform/fb/statement.h"

#include "platform/fb/database.h"
#include "platform/fb/error.h"
#include "platform/fb/internal.h"
#include "platform/fb/transaction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fb {

using namespace detail;

namespace {

// Firebird counts dates from 17 Nov 1858 (Modified Julian Day); ISC_TIME is 1/10000 s.
constexpr qint64 kMjdOffset = 2400001;

// Day 0 maps to Julian day 2400001, which is 17 Nov 1858; encodeDate subtracts the same offset.
QDate decodeDate(ISC_DATE d) { return QDate::fromJulianDay(qint64(d) + kMjdOffset); }
// QTime holds milliseconds, so the last digit of the server's tenths of a millisecond is cut off.
QTime decodeTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(int(t / 10)); }
ISC_DATE encodeDate(const QDate &d) { return ISC_DATE(d.toJulianDay() - kMjdOffset); }
ISC_TIME encodeTime(const QTime &t) { return ISC_TIME(t.msecsSinceStartOfDay()) * 10; }

template <typename T> T load(const unsigned char *p)
{
    // Copying the bytes works at addresses not aligned for T, where dereferencing a cast pointer
    // would be undefined behaviour.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T> void store(unsigned char *p, T v) { std::memcpy(p, &v, sizeof v); }

// These helpers compare exact type codes, so the nullable bit must already be stripped, as prepare
// does.
bool isText(unsigned type) { return type == SQL_TEXT || type == SQL_VARYING; }
bool isInteger(unsigned type) { return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64; }

unsigned fixedLength(unsigned type)
{
    // 0 means that the type has no fixed size known here. That covers text as well as unlisted
    // types, so buildInput tests for text separately.
    switch (type) {
    case SQL_SHORT: return 2;
    case SQL_LONG: case SQL_FLOAT: case SQL_TYPE_DATE: case SQL_TYPE_TIME: return 4;
    case SQL_INT64: case SQL_DOUBLE: case SQL_D_FLOAT: case SQL_TIMESTAMP: case SQL_BLOB: case SQL_QUAD: return 8;
    case SQL_BOOLEAN: return 1;
    default: return 0;
    }
}

FieldKind kindOf(unsigned type, int scale, int subType)
{
    // Exact decimals arrive as integers with a negative scale: a NUMERIC(9,2) comes as SQL_LONG
    // with scale -2 and is Numeric, while scale 0 is a plain integer.
    switch (type) {
    case SQL_SHORT: return scale < 0 ? FieldKind::Numeric : FieldKind::SmallInt;
    case SQL_LONG: return scale < 0 ? FieldKind::Numeric : FieldKind::Integer;
    case SQL_INT64: return scale < 0 ? FieldKind::Numeric : FieldKind::BigInt;
    case SQL_FLOAT: return FieldKind::Float;
    case SQL_DOUBLE: case SQL_D_FLOAT: return FieldKind::Double;
    case SQL_TEXT: return FieldKind::Char;
    case SQL_VARYING: return FieldKind::VarChar;
    case SQL_TYPE_DATE: return FieldKind::Date;
    case SQL_TYPE_TIME: return FieldKind::Time;
    case SQL_TIMESTAMP: return FieldKind::Timestamp;
    case SQL_BOOLEAN: return FieldKind::Boolean;
    case SQL_BLOB: return subType == 1 ? FieldKind::TextBlob : FieldKind::BinaryBlob;
    case SQL_NULL: return FieldKind::Null;
    default: return FieldKind::Other;
    }
}

StatementType typeOf(unsigned t)
{
    switch (t) {
    case isc_info_sql_stmt_select: return StatementType::Select;
    case isc_info_sql_stmt_select_for_upd: return StatementType::SelectForUpdate;
    case isc_info_sql_stmt_insert: return StatementType::Insert;
    case isc_info_sql_stmt_update: return StatementType::Update;
    case isc_info_sql_stmt_delete: return StatementType::Delete;
    case isc_info_sql_stmt_ddl: return StatementType::Ddl;
    case isc_info_sql_stmt_exec_procedure: return StatementType::ExecProcedure;
    default: return StatementType::Other;
    }
}

Codec codecOfCharset(unsigned charset)
{
    constexpr unsigned kUnicodeFss = 3, kUtf8 = 4;
    // Decides per column, unlike the connection codec, so one row can hold cells in different
    // encodings.
    return (charset == kUtf8 || charset == kUnicodeFss) ? Codec::Utf8 : Codec::Cp1252;
}

QString name(const char *s) { return s ? decodeLoose(s, qsizetype(std::strlen(s))) : QString(); }

} // namespace

// Sharing ownership of the Connection keeps conn_ valid even if the Database object is destroyed
// before this statement.
Statement::Statement(Transaction &tx) : tx_(&tx), conn_(tx.conn_) { conn_->statements.push_back(this); }

Statement::~Statement()
{
    // Handles are released before the entry leaves the list; afterwards a detach can no longer
    // find this statement.
    releaseAll();
    auto &list = conn_->statements;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Transaction &Statement::transaction() const
{
    // Callers go through here before they use tx_->tra_, so a null tx_ gives an FbError and not a
    // crash.
    if (!tx_) throw FbError(QStringLiteral("The statement's transaction no longer exists"));
    return *tx_;
}

void Statement::releaseAll()
{
    // The cursor depends on the statement and goes first. Errors on this path are not raised,
    // since the destructor uses it too. tx_ is kept, so prepare can be called again.
    close();
    Status st;
    if (stmt_) {
        stmt_->free(&st);
        // A successful free consumes the reference; releasing after it would drop the handle
        // twice.
        if (st.failed()) stmt_->release();
        stmt_ = nullptr;
    }
    for (Firebird::IMessageMetadata **m : {&inDescribed_, &inMeta_, &outMeta_}) {
        if (*m) (*m)->release();
        *m = nullptr;
    }
    columns_.clear();
    slots_.clear();
    outBuf_.clear();
    params_.clear();
    described_.clear();
    inLayout_.clear();
    hasCursor_ = hasRow_ = pendingSingleton_ = false;
    type_ = StatementType::Other;
}

void Statement::setTransaction(Transaction &tx)
{
    // The prepared handle belongs to one attachment, so another connection's transaction could not
    // run it.
    if (tx.conn_ != conn_) throw FbError(QStringLiteral("Transaction belongs to another connection"));
    // An open cursor belongs to the old transaction. The prepared statement and the bound values
    // are kept.
    close();
    tx_ = &tx;
}

void Statement::prepare(const QString &sql)
{
    releaseAll();
    Firebird::IAttachment *att = conn_->require();
    // Preparing needs a live transaction handle, so the transaction is started before tra_ is
    // read.
    transaction().ensureStarted();
    Status st;
    const QByteArray text = encode(conn_->codec, sql);
    stmt_ = att->prepare(&st, tx_->tra_, unsigned(text.size()), text.constData(), kDialect,
                         Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    st.check();

    const unsigned t = stmt_->getType(&st);
    st.check();
    // The type is known only once the server has prepared the text, so the refusal comes here and
    // releases the new handle first.
    if (t == isc_info_sql_stmt_start_trans || t == isc_info_sql_stmt_commit || t == isc_info_sql_stmt_rollback) {
        releaseAll();
        throw FbError(QStringLiteral("Transaction control statements are not run as SQL: use Transaction"));
    }
    type_ = typeOf(t);
    // This flag, not type_, decides in execute between opening a cursor and running once.
    hasCursor_ = (stmt_->getFlags(&st) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0;

    inDescribed_ = stmt_->getInputMetadata(&st);
    st.check();
    const unsigned nIn = inDescribed_->getCount(&st);
    params_.assign(nIn, Param{});
    described_.resize(nIn);
    for (unsigned i = 0; i < nIn; ++i) {
        // The low bit of an SQL type code marks nullable: 449 is SQL_VARYING (448) that allows
        // NULL. Stripping it lets the plain constants match.
        described_[i] = InSlot{inDescribed_->getType(&st, i) & ~1u, inDescribed_->getLength(&st, i),
                               inDescribed_->getScale(&st, i), inDescribed_->getSubType(&st, i),
                               inDescribed_->getCharSet(&st, i)};
    }
    st.check();

    outMeta_ = stmt_->getOutputMetadata(&st);
    st.check();
    const unsigned nOut = outMeta_->getCount(&st);
    columns_.resize(nOut);
    slots_.resize(nOut);
    for (unsigned i = 0; i < nOut; ++i) {
        Column &c = columns_[i];
        c.name = name(outMeta_->getField(&st, i));
        c.alias = name(outMeta_->getAlias(&st, i));
        c.relation = name(outMeta_->getRelation(&st, i));
        c.owner = name(outMeta_->getOwner(&st, i));
        c.sqlType = int(outMeta_->getType(&st, i) & ~1u);
        c.subType = outMeta_->getSubType(&st, i);
        c.scale = outMeta_->getScale(&st, i);
        c.length = outMeta_->getLength(&st, i);
        c.charset = outMeta_->getCharSet(&st, i);
        c.nullable = outMeta_->isNullable(&st, i);
        c.kind = kindOf(unsigned(c.sqlType), c.scale, c.subType);
        // Offsets are cached so that reading a cell needs no further call to the client library.
        slots_[i] = Slot{outMeta_->getOffset(&st, i), outMeta_->getNullOffset(&st, i), c.length,
                         c.sqlType, c.scale, c.subType, c.charset};
    }
    // Each fetched or returned row is written over this one buffer, so its size must come from the
    // same metadata that is passed to execute and fetch.
    outBuf_.assign(outMeta_->getMessageLength(&st), 0);
    st.check();
}

void Statement::requirePrepared() const
{
    if (!stmt_) throw FbError(QStringLiteral("Statement is not prepared"));
}

Statement::Param &Statement::param(int i)
{
    requirePrepared();
    // Parameters count from 0; the test for a negative index comes before the cast, which would
    // turn -1 into a huge number.
    if (i < 0 || std::size_t(i) >= params_.size())
        throw FbError(QStringLiteral("Parameter %1 does not exist (the statement has %2)").arg(i).arg(params_.size()));
    return params_[std::size_t(i)];
}

Statement::Param Statement::makeParam(PKind kind)
{
    // Starting from a new Param drops whatever an earlier binding of another kind left behind.
    Param p;
    p.kind = kind;
    return p;
}

void Statement::setNull(int i) { param(i) = makeParam(PKind::Null); }

void Statement::setInt32(int i, std::int32_t v) { setInt64(i, v); }

void Statement::setInt64(int i, std::int64_t v)
{
    Param &p = param(i);
    p = makeParam(PKind::Int64);
    p.i = v;
}

void Statement::setMoney(int i, const Money &v)
{
    Param &p = param(i);
    p = makeParam(PKind::Money);
    const InSlot &d = described_[std::size_t(i)];
    // Rounds to the parameter's own scale before sending: 12.345 for a column with two decimals
    // becomes 1235 units, or 12.35. For other parameter types the amount keeps its own scale.
    const Money m = (isInteger(d.type) && d.scale < 0) ? v.rescaled(-d.scale) : v;
    p.i = m.units();
    p.scale = m.scale();
}

void Statement::setDouble(int i, double v)
{
    Param &p = param(i);
    p = makeParam(PKind::Double);
    p.d = v;
}

void Statement::setText(int i, const QString &v)
{
    Param &p = param(i);
    p = makeParam(PKind::Text);
    // Encoded now, so that buildInput can size the slot in bytes, not characters. An empty or null
    // QString is bound as empty text; NULL needs setNull.
    p.bytes = encode(conn_->codec, v);
}

void Statement::setBytes(int i, const QByteArray &v)
{
    Param &p = param(i);
    p = makeParam(PKind::Bytes);
    // The bytes go out as given, without character conversion.
    p.bytes = v;
}

void Statement::setDate(int i, const QDate &v)
{
    // An invalid date is bound as NULL, as are an invalid time and an invalid timestamp in the
    // setters below.
    if (!v.isValid()) return setNull(i);
    Param &p = param(i);
    p = makeParam(PKind::Date);
    p.i = encodeDate(v);
}

void Statement::setTime(int i, const QTime &v)
{
    if (!v.isValid()) return setNull(i);
    Param &p = param(i);
    p = makeParam(PKind::Time);
    p.i = encodeTime(v);
}

void Statement::setDateTime(int i, const QDateTime &v)
{
    if (!v.isValid()) return setNull(i);
    Param &p = param(i);
    p = makeParam(PKind::Timestamp);
    // Date and time are taken as displayed, without time zone conversion: 10:00 local is stored as
    // 10:00.
    p.i = encodeDate(v.date());
    p.i2 = encodeTime(v.time());
}

void Statement::clearParams()
{
    // Only the values are reset; the message layout stays and can be reused by the next execute.
    for (Param &p : params_) p = Param{};
}

// Lays the input message out for the values actually bound (the server converts them to the
// parameters' types) and fills it. The layout is rebuilt only when a bound type changes.
void Statement::buildInput()
{
    const std::size_t n = params_.size();
    // inMeta_ is never built in this case, and execute passes null for both metadata and buffer.
    if (n == 0) return;
    std::vector<InSlot> layout(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Param &p = params_[i];
        const InSlot &d = described_[i];
        InSlot &s = layout[i];
        // Starts from the type the server described, which a NULL keeps unless its size is
        // unknown.
        s = InSlot{d.type, d.length, d.scale, d.subType, d.charset};
        switch (p.kind) {
        case PKind::Unset:
            // Thrown before anything is sent, so a forgotten parameter does not go out as NULL.
            throw FbError(QStringLiteral("Parameter %1 has no value").arg(i));
        case PKind::Null:
            // A type with neither a fixed size nor text gives no usable slot, so its NULL travels
            // as a one-byte VARCHAR.
            if (fixedLength(d.type) == 0 && !isText(d.type)) s = InSlot{SQL_VARYING, 1, 0, 0, 0};
            break;
        case PKind::Int64: s = InSlot{SQL_INT64, 8, 0, 0, 0}; break;
        // Money counts decimals upward and the server's scale is negative, so scale 2 becomes -2.
        case PKind::Money: s = InSlot{SQL_INT64, 8, -p.scale, 0, 0}; break;
        case PKind::Double: s = InSlot{SQL_DOUBLE, 8, 0, 0, 0}; break;
        case PKind::Date: s = InSlot{SQL_TYPE_DATE, 4, 0, 0, 0}; break;
        case PKind::Time: s = InSlot{SQL_TYPE_TIME, 4, 0, 0, 0}; break;
        case PKind::Timestamp: s = InSlot{SQL_TIMESTAMP, 8, 0, 0, 0}; break;
        case PKind::Text:
        case PKind::Bytes:
            // A blob parameter holds only an 8-byte id in the message. Other text and bytes go as
            // VARCHAR of their exact byte length, at least 1 so that an empty value still has a
            // slot. The parameter's character set is kept only when the parameter is itself text.
            if (d.type == SQL_BLOB) s = InSlot{SQL_BLOB, 8, 0, d.subType, d.charset};
            else s = InSlot{SQL_VARYING, unsigned(std::max<qsizetype>(1, p.bytes.size())), 0, 0,
                            isText(d.type) ? d.charset : 0u};
            break;
        }
    }

    Status st;
    // The length counts too, so binding "abc" after "ab" rebuilds the message, while another
    // two-byte text reuses it.
    const bool same = inMeta_ && layout.size() == inLayout_.size()
        && std::equal(layout.begin(), layout.end(), inLayout_.begin(), [](const InSlot &a, const InSlot &b) {
               return a.type == b.type && a.length == b.length && a.scale == b.scale
                   && a.subType == b.subType && a.charset == b.charset;
           });
    if (!same) {
        // Starts from the described metadata, so only the type details of each parameter need to
        // be set.
        Firebird::IMetadataBuilder *b = inDescribed_->getBuilder(&st);
        st.check();
        for (unsigned i = 0; i < n; ++i) {
            const InSlot &s = layout[i];
            // The low bit is set again, so that each parameter may carry NULL whatever the server
            // described.
            b->setType(&st, i, s.type | 1u);
            b->setLength(&st, i, s.length);
            b->setScale(&st, i, s.scale);
            b->setSubType(&st, i, s.subType);
            b->setCharSet(&st, i, s.charset);
        }
        Firebird::IMessageMetadata *meta = st.failed() ? nullptr : b->getMetadata(&st);
        // The builder is released before the check, because check may throw.
        b->release();
        st.check();
        if (inMeta_) inMeta_->release();
        inMeta_ = meta;
        inLayout_ = std::move(layout);
        inOffsets_.resize(n);
        inNullOffsets_.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            // Offsets depend on the types and lengths just set, so those of the old layout would
            // point into the wrong cells.
            inOffsets_[i] = inMeta_->getOffset(&st, i);
            inNullOffsets_[i] = inMeta_->getNullOffset(&st, i);
        }
        inBuf_.assign(inMeta_->getMessageLength(&st), 0);
        st.check();
    }

    unsigned char *buf = inBuf_.data();
    for (std::size_t i = 0; i < n; ++i) {
        const Param &p = params_[i];
        unsigned char *v = buf + inOffsets_[i];
        // The indicator is -1 for NULL and 0 for a value. It is written on each run because the
        // buffer still holds the previous values.
        store<ISC_SHORT>(buf + inNullOffsets_[i], p.kind == PKind::Null ? -1 : 0);
        switch (p.kind) {
        case PKind::Unset:
        case PKind::Null: break;
        case PKind::Int64:
        case PKind::Money: store<ISC_INT64>(v, p.i); break;
        case PKind::Double: store<double>(v, p.d); break;
        case PKind::Date: store<ISC_DATE>(v, ISC_DATE(p.i)); break;
        case PKind::Time: store<ISC_TIME>(v, ISC_TIME(p.i)); break;
        case PKind::Timestamp:
            store<ISC_DATE>(v, ISC_DATE(p.i));
            // A timestamp is a date followed by a time, four bytes each.
            store<ISC_TIME>(v + sizeof(ISC_DATE), ISC_TIME(p.i2));
            break;
        case PKind::Text:
        case PKind::Bytes:
            if (inLayout_[i].type == SQL_BLOB) {
                ISC_QUAD id{};
                // The blob is created in the current transaction, and a new one is made on each
                // execute. Only its id goes into the message.
                Firebird::IBlob *blob = conn_->require()->createBlob(&st, tx_->tra_, &id, 0, nullptr);
                st.check();
                constexpr qsizetype kSegment = 32768;
                // 70000 bytes go out as 32768, 32768 and 4464. Empty data sends no segment and
                // gives an empty blob, not NULL.
                for (qsizetype at = 0; at < p.bytes.size() && !st.failed(); at += kSegment)
                    blob->putSegment(&st, unsigned(std::min(kSegment, p.bytes.size() - at)), p.bytes.constData() + at);
                if (!st.failed()) blob->close(&st);
                // A successful close consumes the handle, so it is released only on failure, and
                // before raise leaves the function.
                if (st.failed()) {
                    blob->release();
                    st.raise();
                }
                store<ISC_QUAD>(v, id);
            } else {
                // A VARCHAR cell starts with a two-byte length, followed by the bytes without a
                // terminator.
                store<ISC_USHORT>(v, ISC_USHORT(p.bytes.size()));
                std::memcpy(v + sizeof(ISC_USHORT), p.bytes.constData(), std::size_t(p.bytes.size()));
            }
            break;
        }
    }
}

void Statement::execute()
{
    requirePrepared();
    // Ends the cursor of an earlier run, so the same statement can be executed repeatedly with new
    // values.
    close();
    conn_->require();
    transaction().ensureStarted();
    // Must follow ensureStarted, because blob parameters are created inside the transaction.
    buildInput();
    Status st;
    Firebird::IMessageMetadata *in = params_.empty() ? nullptr : inMeta_;
    void *inData = params_.empty() ? nullptr : inBuf_.data();
    if (hasCursor_) {
        cursor_ = stmt_->openCursor(&st, tx_->tra_, in, inData, outMeta_, 0);
        st.check();
    } else {
        const bool outputs = !columns_.empty();
        stmt_->execute(&st, tx_->tra_, in, inData, outputs ? outMeta_ : nullptr, outputs ? outBuf_.data() : nullptr);
        st.check();
        // A statement without a cursor that has outputs has already put its row in outBuf_. The
        // getters work at once, and the first fetch reports this same row.
        hasRow_ = pendingSingleton_ = outputs;
    }
}

bool Statement::fetch()
{
    if (pendingSingleton_) {
        // Clearing the flag lets a single-row result be fetched once; the next call finds no
        // cursor and returns false.
        pendingSingleton_ = false;
        return true;
    }
    hasRow_ = false;
    if (!cursor_) return false;
    // One status object is kept and reused, so a long result does not create one per row.
    if (!fetchStatus_) fetchStatus_ = std::make_unique<Status>();
    Status &st = *fetchStatus_;
    const int r = cursor_->fetchNext(&st, outBuf_.data());
    // On an error hasRow_ is already false, so the getters cannot mistake a stale buffer for a
    // row.
    st.check();
    if (r == Firebird::IStatus::RESULT_OK) return hasRow_ = true;
    // Closing at the end of the data makes further calls return false without asking the server.
    close();
    return false;
}

void Statement::close()
{
    // Safe to repeat, since only flags change when no cursor is open. The statement stays
    // prepared.
    hasRow_ = pendingSingleton_ = false;
    if (!cursor_) return;
    Status st;
    cursor_->close(&st);
    // A cursor whose transaction ended is gone on the server; only our reference is left.
    if (st.failed()) cursor_->release();
    cursor_ = nullptr;
}

std::uint64_t Statement::rowsAffected() const
{
    requirePrepared();
    Status st;
    const ISC_UINT64 n = stmt_->getAffectedRecords(&st);
    st.check();
    return n;
}

int Statement::columnIndex(QStringView alias) const
{
    // Compares aliases, not field names. With duplicate aliases the first column wins, and an
    // unknown alias gives -1.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (alias.compare(columns_[i].alias, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void Statement::requireRow(int i) const
{
    // outBuf_ may hold old or zeroed bytes when there is no row, so the flag is tested before the
    // index.
    if (!hasRow_) throw FbError(QStringLiteral("No current row"));
    if (i < 0 || std::size_t(i) >= slots_.size())
        throw FbError(QStringLiteral("Column %1 does not exist (the statement has %2)").arg(i).arg(slots_.size()));
}

namespace {
// Being noreturn, it can end a getter's last branch without a dummy return value.
[[noreturn]] void cannotRead(const Column &c, const char *as)
{
    throw FbError(QStringLiteral("Column %1 cannot be read as %2").arg(c.alias, QLatin1String(as)));
}
} // namespace

std::string_view Statement::textView(int i) const
{
    // The view points into outBuf_, so it lasts only until the next row or run overwrites that
    // buffer. NULL gives an empty view, which looks the same as empty text.
    if (isNull(i)) return {};
    const Slot &s = slots_[std::size_t(i)];
    const unsigned char *p = cell(i);
    // CHAR has no length prefix: the view covers the full declared length, including padding
    // blanks.
    if (s.type == SQL_TEXT) return {reinterpret_cast<const char *>(p), s.length};
    if (s.type == SQL_VARYING)
        return {reinterpret_cast<const char *>(p + sizeof(ISC_USHORT)), load<ISC_USHORT>(p)};
    cannotRead(columns_[std::size_t(i)], "text");
}

std::int64_t Statement::asInt64(int i) const
{
    // NULL reads as 0 here, so a caller who must tell the two apart has to ask isNull first.
    if (isNull(i)) return 0;
    const Slot &s = slots_[std::size_t(i)];
    const unsigned char *p = cell(i);
    switch (s.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Scaled values round half away from zero through Money: 250 at scale -2 is 2.50 and gives
        // 3.
        return s.scale == 0 ? (s.type == SQL_SHORT ? load<ISC_SHORT>(p) : s.type == SQL_LONG ? load<ISC_LONG>(p) : load<ISC_INT64>(p))
                            : asMoney(i).unitsAt(0);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return std::llround(asDouble(i));
    case SQL_BOOLEAN: return *p ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING: {
        bool ok = false;
        // Trimming removes CHAR padding. Text such as "12.5" is not an integer and raises.
        const qint64 v = asString(i).trimmed().toLongLong(&ok);
        if (!ok) cannotRead(columns_[std::size_t(i)], "integer");
        return v;
    }
    default: cannotRead(columns_[std::size_t(i)], "integer");
    }
}

Money Statement::asMoney(int i) const
{
    if (isNull(i)) return Money();
    const Slot &s = slots_[std::size_t(i)];
    const unsigned char *p = cell(i);
    switch (s.type) {
    // The stored integer becomes the units directly, with no double in between: 12345 at scale -2
    // is 123.45.
    case SQL_SHORT: return Money(load<ISC_SHORT>(p), -s.scale);
    case SQL_LONG: return Money(load<ISC_LONG>(p), -s.scale);
    case SQL_INT64: return Money(load<ISC_INT64>(p), -s.scale);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    // Uses fromDouble's default of four decimals, so 0.123456 becomes 0.1235.
    case SQL_D_FLOAT: return Money::fromDouble(asDouble(i));
    case SQL_TEXT:
    case SQL_VARYING: {
        const auto m = Money::parse(asString(i));
        if (!m) cannotRead(columns_[std::size_t(i)], "number");
        return *m;
    }
    default: cannotRead(columns_[std::size_t(i)], "number");
    }
}

double Statement::asDouble(int i) const
{
    if (isNull(i)) return 0;
    const Slot &s = slots_[std::size_t(i)];
    const unsigned char *p = cell(i);
    switch (s.type) {
    case SQL_FLOAT: return load<float>(p);
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return load<double>(p);
    case SQL_SHORT:
    case SQL_LONG:
    // Scaled integers go through decimal text, so 10 at scale -2 reads "0.10" and gives the double
    // nearest to 0.1.
    case SQL_INT64: return s.scale == 0 ? double(asInt64(i)) : asMoney(i).toDouble();
    case SQL_BOOLEAN: return *p ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING: {
        bool ok = false;
        const double v = asString(i).trimmed().toDouble(&ok);
        if (!ok) cannotRead(columns_[std::size_t(i)], "number");
        return v;
    }
    default: cannotRead(columns_[std::size_t(i)], "number");
    }
}

QString Statement::decodeText(const char *data, unsigned len, unsigned charset) const
{
    // The column's own character set decides, not the connection's codec.
    return decode(codecOfCharset(charset), data, qsizetype(len));
}

QString Statement::asString(int i) const
{
    if (isNull(i)) return QString();
    const Slot &s = slots_[std::size_t(i)];
    // Numeric cases call asInt64, asMoney or asDouble, which in turn call asString only for text
    // columns, so the calls cannot loop.
    switch (s.type) {
    case SQL_TEXT:
    case SQL_VARYING: {
        const std::string_view v = textView(i);
        return decodeText(v.data(), unsigned(v.size()), s.charset);
    }
    case SQL_SHORT:
    case SQL_LONG:
    // Keeps the column's decimals: 1250 at scale -2 gives "12.50".
    case SQL_INT64: return s.scale == 0 ? QString::number(asInt64(i)) : asMoney(i).toString();
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return QString::number(asDouble(i), 'g', 15);
    case SQL_TYPE_DATE: return asDate(i).toString(Qt::ISODate);
    case SQL_TYPE_TIME: return asTime(i).toString(Qt::ISODateWithMs);
    case SQL_TIMESTAMP: return asDateTime(i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    case SQL_BOOLEAN: return asBool(i) ? QStringLiteral("true") : QStringLiteral("false");
    case SQL_BLOB: {
        // The row holds only the blob's id, so reading it goes back to the server and needs the
        // transaction still active.
        const QByteArray bytes = readBlob(cell(i));
        // Blob text comes in the connection charset; NONE hands over the stored bytes.
        const Codec codec = conn_->charset == QLatin1String("NONE") ? codecOfCharset(s.charset) : conn_->codec;
        return decode(codec, bytes.constData(), bytes.size());
    }
    default: cannotRead(columns_[std::size_t(i)], "text");
    }
}

QByteArray Statement::asBytes(int i) const
{
    if (isNull(i)) return QByteArray();
    const Slot &s = slots_[std::size_t(i)];
    if (s.type == SQL_BLOB) return readBlob(cell(i));
    if (isText(unsigned(s.type))) {
        // Text columns return the bytes as received, with no decoding; the remaining types return
        // their asString form in the connection codec.
        const std::string_view v = textView(i);
        return QByteArray(v.data(), qsizetype(v.size()));
    }
    return encode(conn_->codec, asString(i));
}

QByteArray Statement::readBlob(const unsigned char *quad) const
{
    Firebird::IAttachment *att = conn_->require();
    // The id is opened through the transaction's handle, so a null handle is refused before the
    // call.
    if (!transaction().tra_) throw FbError(QStringLiteral("Transaction is not active"));
    ISC_QUAD id = load<ISC_QUAD>(quad);
    Status st;
    Firebird::IBlob *blob = att->openBlob(&st, tx_->tra_, &id, 0, nullptr);
    st.check();
    QByteArray out;
    char buffer[32768];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(&st, sizeof buffer, buffer, &got);
        // A segment longer than the buffer arrives in pieces. Those partial results are appended
        // like whole ones, and only an error or the end of the data stops the loop.
        if (st.failed() || r == Firebird::IStatus::RESULT_NO_DATA) break;
        out.append(buffer, qsizetype(got));
    }
    if (!st.failed()) blob->close(&st);
    // Covers a failed read as well as a failed close; in both cases the handle is still ours to
    // release.
    if (st.failed()) {
        blob->release();
        st.raise();
    }
    return out;
}

QDate Statement::asDate(int i) const
{
    if (isNull(i)) return QDate();
    const Slot &s = slots_[std::size_t(i)];
    // A timestamp begins with its date, so one load serves both types and the time part is
    // ignored.
    if (s.type == SQL_TYPE_DATE || s.type == SQL_TIMESTAMP) return decodeDate(load<ISC_DATE>(cell(i)));
    cannotRead(columns_[std::size_t(i)], "date");
}

QTime Statement::asTime(int i) const
{
    if (isNull(i)) return QTime();
    const Slot &s = slots_[std::size_t(i)];
    if (s.type == SQL_TYPE_TIME) return decodeTime(load<ISC_TIME>(cell(i)));
    // Skips the date in front of the time.
    if (s.type == SQL_TIMESTAMP) return decodeTime(load<ISC_TIME>(cell(i) + sizeof(ISC_DATE)));
    cannotRead(columns_[std::size_t(i)], "time");
}

QDateTime Statement::asDateTime(int i) const
{
    if (isNull(i)) return QDateTime();
    const Slot &s = slots_[std::size_t(i)];
    if (s.type == SQL_TIMESTAMP)
        return QDateTime(decodeDate(load<ISC_DATE>(cell(i))), decodeTime(load<ISC_TIME>(cell(i) + sizeof(ISC_DATE))), Qt::UTC);
    // A plain date becomes midnight. UTC marks the stored clock time as it stands, so no daylight
    // saving rule can shift it.
    if (s.type == SQL_TYPE_DATE) return QDateTime(decodeDate(load<ISC_DATE>(cell(i))), QTime(0, 0), Qt::UTC);
    cannotRead(columns_[std::size_t(i)], "timestamp");
}

bool Statement::asBool(int i) const
{
    if (isNull(i)) return false;
    if (slots_[std::size_t(i)].type == SQL_BOOLEAN) return *cell(i) != 0;
    // Other types go through asInt64 and its rounding, so a NUMERIC 0.40 is false and 0.50 is
    // true. Text must be an integer: "1" is true, while "true" raises.
    return asInt64(i) != 0;
}

} // namespace fb
