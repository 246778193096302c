#pragma once
// A prepared SQL statement with positional "?" parameters and a forward-only cursor.
//
//   fb::Statement st(tx);
//   st.prepare("SELECT ID, VALOR FROM X WHERE DATA >= ?");
//   st.setDate(0, from);
//   st.execute();
//   while (st.fetch()) { auto id = st.asInt64(0); Money v = st.asMoney(1); }
//
// Parameters and columns are numbered from 0. Getters read straight from the fetched row's
// message buffer; only text and blob values allocate (their QString/QByteArray).
// A cursor closes when its transaction commits or rolls back (commitRetaining keeps it);
// detaching the database unprepares its statements.
// Dates and times carry no time zone: a QDateTime comes with Qt::UTC as a plain wall-clock
// value, and a bound QDateTime is stored by its date() and time() as they are.

#include "platform/fb/money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
}

namespace fb {

class Transaction;
namespace detail {
struct Connection;
class Status;
} // namespace detail

// What a column holds, for code that keeps rows in typed storage.
enum class FieldKind {
    Null,      // a bare NULL literal
    SmallInt,  // SMALLINT, INTEGER, BIGINT with scale 0
    Integer,
    BigInt,
    Numeric,   // NUMERIC/DECIMAL (any storage with scale < 0): read with asMoney
    Float,     // FLOAT, DOUBLE PRECISION
    Double,
    Char,      // CHAR: blank-padded as the server sends it
    VarChar,
    Date,
    Time,
    Timestamp,
    Boolean,
    TextBlob,  // BLOB SUB_TYPE TEXT, in the connection charset
    BinaryBlob,
    Other,     // arrays and anything else: only isNull is meaningful
};

struct Column {
    QString name;     // field name in its relation (empty for expressions)
    QString alias;    // the name the select list gives it; use this to find columns
    QString relation;
    QString owner;
    FieldKind kind = FieldKind::Other;
    int sqlType = 0;  // SQL_TEXT, SQL_VARYING, ... without the nullable bit
    int subType = 0;
    int scale = 0;    // 0 or negative (digits after the point)
    unsigned length = 0; // bytes in the message (CHAR/VARCHAR: bytes of the charset)
    unsigned charset = 0;
    bool nullable = true;
};

enum class StatementType { Select, Insert, Update, Delete, Ddl, ExecProcedure, SelectForUpdate, Other };

class Statement {
public:
    explicit Statement(Transaction &tx);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Prepares sql in the statement's transaction (started when not active).
    // Transaction control (COMMIT, ROLLBACK, SET TRANSACTION) is refused: use Transaction.
    void prepare(const QString &sql);
    bool isPrepared() const { return stmt_ != nullptr; }
    StatementType type() const { return type_; }
    // Runs later executions in another transaction of the same connection.
    void setTransaction(Transaction &tx);
    Transaction &transaction() const;

    // Parameters keep their values across executions. Every parameter must be set before
    // execute(). An invalid QDate/QTime/QDateTime binds NULL.
    int paramCount() const { return int(params_.size()); }
    void setNull(int i);
    void setInt32(int i, std::int32_t v);
    void setInt64(int i, std::int64_t v);
    // Rescaled (half away from zero) to the parameter's own scale when it is a NUMERIC.
    void setMoney(int i, const Money &v);
    void setDouble(int i, double v);
    // Text in the connection charset; a BLOB parameter receives it as a text blob.
    void setText(int i, const QString &v);
    // Bytes as they are (CHARACTER SET OCTETS/NONE or a binary blob).
    void setBytes(int i, const QByteArray &v);
    void setDate(int i, const QDate &v);
    void setTime(int i, const QTime &v);
    void setDateTime(int i, const QDateTime &v);
    void clearParams();

    // Runs the statement. A SELECT (or a selectable procedure) opens its cursor; an
    // EXECUTE PROCEDURE or a statement with RETURNING makes its one output row current at
    // once (fetch() then returns true once, for code that treats every statement alike).
    void execute();
    // Next row of the cursor; false at the end (the cursor is then closed).
    bool fetch();
    void close(); // closes an open cursor; the statement stays prepared
    bool hasRow() const { return hasRow_; }
    // Rows inserted, updated or deleted by the last execution.
    std::uint64_t rowsAffected() const;

    int columnCount() const { return int(columns_.size()); }
    const Column &column(int i) const { return columns_.at(std::size_t(i)); }
    // Index of the column with that alias (case-insensitive), or -1.
    int columnIndex(QStringView alias) const;

    // Getters of the current row. A NULL reads as 0, empty text or an invalid date.
    bool isNull(int i) const
    {
        if (!hasRow_ || std::size_t(i) >= slots_.size()) requireRow(i);
        return outBuf_[slots_[std::size_t(i)].nullOffset] | outBuf_[slots_[std::size_t(i)].nullOffset + 1];
    }
    std::int64_t asInt64(int i) const;   // integers; NUMERIC rounded half away from zero
    std::int32_t asInt32(int i) const { return std::int32_t(asInt64(i)); }
    Money asMoney(int i) const;          // exact for NUMERIC/DECIMAL and integers; doubles at scale 4
    double asDouble(int i) const;
    QString asString(int i) const;       // text as sent (CHAR keeps its blanks); other kinds as text
    QByteArray asBytes(int i) const;     // raw bytes of text or of a blob
    QDate asDate(int i) const;           // DATE or the date of a TIMESTAMP
    QTime asTime(int i) const;           // TIME or the time of a TIMESTAMP
    QDateTime asDateTime(int i) const;   // TIMESTAMP (a DATE gives its midnight)
    bool asBool(int i) const;
    // The undecoded bytes of a CHAR/VARCHAR value, valid until the next fetch (no copy).
    std::string_view textView(int i) const;

    Firebird::IStatement *handle() const { return stmt_; }

private:
    friend class Database;
    friend class Transaction;
    struct Slot { unsigned offset, nullOffset, length; int type, scale, subType; unsigned charset; };
    enum class PKind { Unset, Null, Int64, Money, Double, Text, Bytes, Date, Time, Timestamp };
    struct Param {
        PKind kind = PKind::Unset;
        std::int64_t i = 0; // int, money units, date/time (ISC encodings)
        std::int64_t i2 = 0;
        int scale = 0;
        double d = 0;
        QByteArray bytes;
    };
    struct InSlot { unsigned type, length; int scale, subType; unsigned charset; };

    static Param makeParam(PKind kind);
    void requirePrepared() const;
    void requireRow(int i) const;
    Param &param(int i);
    void buildInput();
    void releaseAll();
    QString decodeText(const char *data, unsigned len, unsigned charset) const;
    QByteArray readBlob(const unsigned char *quad) const;
    const unsigned char *cell(int i) const { return outBuf_.data() + slots_[std::size_t(i)].offset; }

    Transaction *tx_;
    std::shared_ptr<detail::Connection> conn_;
    Firebird::IStatement *stmt_ = nullptr;
    Firebird::IResultSet *cursor_ = nullptr;
    Firebird::IMessageMetadata *inDescribed_ = nullptr;
    Firebird::IMessageMetadata *inMeta_ = nullptr;
    Firebird::IMessageMetadata *outMeta_ = nullptr;
    StatementType type_ = StatementType::Other;
    bool hasCursor_ = false;
    bool hasRow_ = false;
    bool pendingSingleton_ = false;
    std::vector<Column> columns_;
    std::vector<Slot> slots_;
    std::vector<unsigned char> outBuf_;
    std::vector<Param> params_;
    std::vector<InSlot> described_;
    std::vector<InSlot> inLayout_;
    std::vector<unsigned> inOffsets_, inNullOffsets_;
    std::vector<unsigned char> inBuf_;
    std::unique_ptr<detail::Status> fetchStatus_; // reused: a fetch allocates nothing
};

} // namespace fb
