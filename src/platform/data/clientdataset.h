#pragma once
// An in-memory client dataset: rows fetched through a Provider from a query (or created in
// memory from field definitions), browsed and edited locally, with a change log that the
// provider writes back to the table by applyUpdates().
//
// Rows sit in typed column storage (columnstore.h). The change log keeps, per changed row, the
// values the database last committed, so cancelUpdates() and the WHERE clauses of the apply
// need nothing from the server.
//
// Saving and transactions: an apply inside a caller's UpdateTransaction writes the rows in that
// transaction and marks them "applied in it". They leave the change log only when that
// transaction commits; when it rolls back they are pending again, exactly as before the apply,
// so a failed save never loses an edit. (An apply without a caller's transaction runs in its own
// transaction and settles the log at once.) See UpdateTransaction in provider.h.

#include "platform/data/fielddef.h"
#include "platform/data/value.h"
#include "platform/data/columnstore.h"
#include "platform/data/dataseterror.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace data {

class ClientDataSet;
class Provider;
class UpdateTransaction;
class RecordView;
namespace detail { struct Epoch; struct ApplyRun; }

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields, InternalCalc };
enum class UpdateKind { Insert, Modify, Delete };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

// What to do with a row whose change the database refused.
enum class ReconcileAction {
    Skip,    // leave the change pending (the default)
    Abort,   // leave it pending and stop handling the remaining failed rows
    Merge,   // take the server's current values for the fields this change did not touch
    Correct, // keep the change pending with the corrections given to the ReconcileError
    Cancel,  // undo this row's change
    Refresh, // undo this row's change and show the server's current values
};

enum class PostErrorAction { Fail, Abort, Retry };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // a text matches when it starts with the searched one
};

// A field of a dataset, read and written by name. A Field taken from the dataset follows its
// current record (keep it across next() for speed); one taken from a RecordView reads that row.
class Field {
public:
    Field() = default;
    bool isValid() const { return ds_ != nullptr; }
    const FieldDef &def() const;
    const QString &name() const { return def().name; }
    FieldType type() const { return def().type; }
    int index() const { return index_; }

    bool isNull() const;
    QString asString() const;
    std::int32_t asInteger() const;
    std::int64_t asLargeInt() const;
    double asFloat() const;
    Money asMoney() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;
    QByteArray asBytes() const;
    Value value() const;
    // The value the database last committed for this record (the current value when the record
    // has no pending change; NULL for an inserted record).
    Value oldValue() const;

    // Setters need the Edit or Insert state (or, for calculated fields, the calculation state).
    void setAsString(const QString &v) const;
    void setAsInteger(std::int64_t v) const;
    void setAsFloat(double v) const;
    void setAsMoney(const Money &v) const;
    void setAsDate(const QDate &v) const;
    void setAsTime(const QTime &v) const;
    void setAsDateTime(const QDateTime &v) const;
    void setAsBoolean(bool v) const;
    void setAsBytes(const QByteArray &v) const;
    void setValue(const Value &v) const;
    void clear() const;

private:
    friend class ClientDataSet;
    friend class RecordView;
    Field(ClientDataSet *ds, int index, std::int64_t row) : ds_(ds), index_(index), row_(row) {}
    ClientDataSet *ds_ = nullptr;
    int index_ = -1;
    std::int64_t row_ = -1; // stored row, or -1 for the dataset's current record
};

// Read access to one stored row, for filters and for grids that show rows other than the
// current one.
class RecordView {
public:
    Field field(QStringView name) const;
    Field field(int index) const;
    UpdateStatus updateStatus() const;

private:
    friend class ClientDataSet;
    friend class ReconcileError;
    RecordView(ClientDataSet *ds, std::int64_t row) : ds_(ds), row_(row) {}
    ClientDataSet *ds_;
    std::int64_t row_;
};

// Parameters of the command text: "?" placeholders by position and ":NAME" placeholders by
// name (one name may appear several times).
class Params {
public:
    int count() const { return int(items_.size()); }
    QString name(int i) const { return items_.at(std::size_t(i)).name; }
    int indexOf(const QString &name) const; // -1 when absent
    void set(int index, const Value &v);
    void set(const QString &name, const Value &v);
    const Value &value(int index) const { return items_.at(std::size_t(index)).value; }
    bool isSet(int index) const { return items_.at(std::size_t(index)).set; }
    void clearValues();

private:
    friend class ClientDataSet;
    friend class Provider;
    struct Item { QString name; Value value; bool set = false; };
    std::vector<Item> items_;
};

// A row the database refused during applyUpdates(), as the reconcile handler sees it.
class ReconcileError {
public:
    const QString &message() const { return message_; }
    UpdateKind updateKind() const { return kind_; }
    int sqlCode() const { return sqlCode_; }
    const std::vector<std::intptr_t> &gdsCodes() const { return gds_; }
    // The row's values as they were sent (for a deletion, the deleted values).
    RecordView record() const { return RecordView(ds_, row_); }
    // With the Correct action, the row keeps its change with these values.
    void correct(const QString &field, const Value &v) { corrections_.emplace_back(field, v); }

private:
    friend class ClientDataSet;
    friend class Provider;
    friend struct detail::ApplyRun;
    ClientDataSet *ds_ = nullptr;
    std::int64_t row_ = -1;
    std::uint32_t entryRow_ = 0;
    QString message_;
    UpdateKind kind_ = UpdateKind::Modify;
    int sqlCode_ = 0;
    std::vector<std::intptr_t> gds_;
    std::vector<std::pair<QString, Value>> corrections_;
};

class ClientDataSet : public QObject {
    Q_OBJECT
public:
    explicit ClientDataSet(QObject *parent = nullptr);
    explicit ClientDataSet(const QString &name, QObject *parent = nullptr);
    ~ClientDataSet() override;

    // --- fields -------------------------------------------------------------------------
    // Persistent fields, defined before the dataset opens. Without them the fields come from the
    // query's columns (or the data packet) and disappear again when the dataset closes.
    void addField(const FieldDef &def);
    void clearFields();
    int fieldCount() const { return int(fields_.size()); }
    const FieldDef &fieldDef(int i) const { return fields_.at(std::size_t(i)).def; }
    int fieldIndex(QStringView name) const; // -1 when absent
    Field field(QStringView name) const;    // throws "Field 'X' not found"
    Field field(int index) const;
    Field findField(QStringView name) const; // invalid Field when absent
    // Settings that may change while the dataset is open.
    void setProviderFlags(QStringView field, ProviderFlags flags);
    void setRequired(QStringView field, bool required);
    void setReadOnly(QStringView field, bool readOnly);

    // --- where the rows come from ----------------------------------------------------------
    void setProvider(Provider *provider) { provider_ = provider; }
    Provider *provider() const { return provider_; }
    void setCommandText(const QString &sql);
    const QString &commandText() const { return commandText_; }
    Params &params() { return params_; }
    const Params &params() const { return params_; }
    void setParam(const QString &name, const Value &v) { params_.set(name, v); }
    void setParam(int index, const Value &v) { params_.set(index, v); }

    // --- life ------------------------------------------------------------------------------
    void open();             // runs the command text through the provider
    void createDataSet();    // an empty in-memory dataset of the persistent fields
    void close();            // discards the rows and any pending change
    void refresh();          // runs the query again; refused while changes are pending
    bool isActive() const { return state_ != DataSetState::Inactive; }
    DataSetState state() const { return state_; }
    bool logChanges() const { return logChanges_; }
    void setLogChanges(bool on) { logChanges_ = on; }

    // --- navigation (moving posts a pending edit) ------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    int recNo() const;      // 1-based; 0 when empty
    void setRecNo(int recNo);
    int recordCount() const { return int(view_.size()); }
    bool isEmpty() const { return view_.empty(); }
    RecordView recordAt(int visibleIndex) const; // rows in the order shown, from 0; -1: the current record

    // --- editing ---------------------------------------------------------------------------
    void append();
    void insert();
    void edit();   // on an empty dataset this inserts
    void post();
    void cancel();
    void deleteRecord();
    void checkBrowseMode(); // posts a pending edit (cancels it when nothing was changed)
    bool modified() const { return modified_; }
    UpdateStatus updateStatus() const;

    // --- change log ------------------------------------------------------------------------
    int changeCount() const;
    void cancelUpdates();
    void mergeChangeLog(); // makes every pending change part of the data without saving it
    // Writes the pending changes through the provider and returns the number of refused rows.
    // maxErrors -1: apply every row that can be applied; n >= 0: when more than n rows fail,
    // nothing of this apply is kept. Each refused row then goes to onReconcileError.
    // The transaction is the provider's update transaction when it is active, else the apply's own.
    int applyUpdates(int maxErrors);
    int applyUpdates(int maxErrors, UpdateTransaction &transaction);

    // --- indexes, searching, filtering -----------------------------------------------------
    void setIndexFieldNames(const QString &names); // "EMPRESA;NOME"; empty: natural order
    const QString &indexFieldNames() const { return indexNames_; }
    bool findKey(const std::vector<Value> &key); // exact match on the first index fields
    bool locate(const QString &fieldNames, const std::vector<Value> &values, LocateOptions options = {});
    void setFilter(std::function<bool(const RecordView &)> predicate);
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // --- XML data packet -------------------------------------------------------------------
    QByteArray saveToXml() const;
    void saveToFile(const QString &path) const; // written to a temporary file and renamed into place
    void loadFromXml(const QByteArray &xml);
    void loadFromFile(const QString &path);

    // --- events ----------------------------------------------------------------------------
    std::function<void(ClientDataSet &)> afterOpen;
    std::function<void(ClientDataSet &)> beforePost;
    std::function<void(ClientDataSet &)> afterPost;
    std::function<void(ClientDataSet &)> onCalcFields; // state() tells CalcFields from InternalCalc
    std::function<void(ClientDataSet &, ReconcileError &, ReconcileAction &)> onReconcileError;
    std::function<void(ClientDataSet &, const DataSetError &, PostErrorAction &)> onPostError;

    // Bound controls register here to write their pending edit before a post; an exception of
    // theirs (a value the field refuses) stops the post.
    int addRecordUpdater(std::function<void()> updater);
    void removeRecordUpdater(int id);

    // Memory held by the rows (for the benchmarks).
    std::size_t bytesUsed() const;

signals:
    void dataReset();           // rows appeared, vanished or were reordered
    void rowChanged(int index); // a shown row's values changed (0-based, in the shown order)
    void currentChanged();
    void stateChanged();

private:
    friend class Field;
    friend class RecordView;
    friend class Provider;
    friend struct detail::ApplyRun;

    static constexpr std::uint32_t npos = 0xFFFFFFFFu;
    enum RowKind : std::uint8_t { Live, Deleted, Shadow, Free };

    struct FieldSlot {
        FieldDef def;
        int col = -1;      // column in data_/buffer_, or in calc_ for Calculated fields
        bool dynamic = false;
    };
    struct Change {
        UpdateStatus status = UpdateStatus::Unmodified;
        std::uint32_t original = npos; // shadow row with the committed values; npos: the row holds them
        std::uint64_t seq = 0;
        // Written in a transaction that has not ended yet.
        std::shared_ptr<detail::Epoch> epoch;
        UpdateKind appliedAs = UpdateKind::Modify;
        std::uint32_t snapshot = npos; // values written (insert/modify)
        bool changedSinceApply = false;
    };
    struct Loc {
        const detail::ColumnSet *set = nullptr;
        std::uint32_t row = 0;
        int col = -1;
    };

    QString ownerName() const { return objectName(); }
    void requireActive() const;
    const FieldSlot &slot(int index) const { return fields_[std::size_t(index)]; }
    void rebuildNameIndex();
    void prepareStorage();
    std::uint32_t allocRow();
    void freeRow(std::uint32_t row);
    std::uint32_t shadowCopy(std::uint32_t row);

    // reading and writing cells
    Loc locate(int field, std::int64_t row) const;
    Value readCell(const Loc &loc, const FieldDef &def) const;
    static void writeCell(detail::ColumnSet &set, std::uint32_t row, int col, const FieldDef &def, const Value &normalized);
    Value fieldValue(int field, std::int64_t row) const;
    Value fieldOldValue(int field, std::int64_t row) const;
    void setFieldValue(int field, std::int64_t row, const Value &v);
    void ensureCalc(const detail::ColumnSet *set, std::uint32_t row) const;
    void runInternalCalc(detail::ColumnSet &set, std::uint32_t row);
    bool hasCalculated() const { return calcCount_ > 0; }
    bool hasInternalCalc() const;

    // rows and order
    void afterLoad();
    void rebuildView();
    bool rowPasses(std::uint32_t row);
    int compareRows(std::uint32_t a, std::uint32_t b) const;
    std::size_t sortedPosition(std::uint32_t row) const;
    void placeInView(std::uint32_t row, int preferred);
    int viewIndexOf(std::uint32_t row) const;
    void setCurrent(int index);
    std::vector<int> parseFieldList(const QString &names) const;

    // change log
    Change *changeOf(std::uint32_t row);
    const Change *changeOf(std::uint32_t row) const;
    void logEdit(std::uint32_t row);
    void resolveEpochs() const;
    void revertRow(std::uint32_t row);
    void removeFromNatural(const std::vector<std::uint32_t> &rows);
    void compactStorage();

    void runRecordUpdaters();
    void doPost();
    void checkRequired();
    void clearRows();
    void parseCommand();

    std::vector<FieldSlot> fields_;
    QHash<QString, int> byName_; // upper-cased name -> field
    int calcCount_ = 0;
    detail::ColumnSet data_;   // every stored row: live, deleted, shadow copies
    detail::ColumnSet buffer_; // the record being edited or inserted (one row)
    mutable detail::ColumnSet calc_; // calculated fields of one row
    std::vector<std::uint8_t> kind_;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> natural_; // live and deleted rows in their natural order
    std::vector<std::uint32_t> view_;    // rows shown: live, passing the filter, in index order
    int cur_ = -1;
    bool bof_ = true, eof_ = true;
    DataSetState state_ = DataSetState::Inactive;
    std::uint32_t editRow_ = npos;
    int insertAt_ = 0;
    bool modified_ = false;
    bool logChanges_ = true;

    mutable std::unordered_map<std::uint32_t, Change> log_;
    std::uint64_t seq_ = 0;
    mutable int pendingEpochs_ = 0; // log entries tied to a transaction not yet settled

    QString indexNames_;
    std::vector<int> index_;
    std::function<bool(const RecordView &)> filter_;
    bool filtered_ = false;

    mutable const detail::ColumnSet *calcSet_ = nullptr;
    mutable std::uint32_t calcRow_ = 0;
    mutable std::uint64_t calcVersion_ = ~0ull;
    std::uint64_t version_ = 0;
    // While onCalcFields runs: the row it computes.
    mutable const detail::ColumnSet *ctxSet_ = nullptr;
    mutable std::uint32_t ctxRow_ = 0;

    std::vector<std::pair<int, std::function<void()>>> updaters_;
    int nextUpdater_ = 0;

    Provider *provider_ = nullptr;
    QString commandText_;
    Params params_;
    QString parsedSql_;
    std::vector<int> placeholders_; // parameter index of each "?" in parsedSql_
};

} // namespace data
