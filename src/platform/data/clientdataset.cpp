/*
 * Keeps a table's rows in memory, moves a cursor over them, edits them and logs the changes for a
 * provider to write. data_ stores the rows, natural_ gives their order, and rebuildView filters
 * and sorts them into view_, which cur_ indexes. edit and insert work in the one-row buffer_; post
 * logs the old values and then copies the buffer into data_. Field reads pick the stored row, the
 * buffer or the calculated row by the current state. Changes written in a transaction stay in log_
 * until resolveEpochs sees how it ended.
 */
#include "platform/data/clientdataset.h"

#include "platform/data/fieldvalue.h"
#include "platform/data/provider.h"

#include <algorithm>

namespace data {

using detail::ColumnSet;
using detail::Storage;
using detail::storageOf;

namespace {

// 24 * 60 * 60 * 1000; date-times are stored as one integer, the Julian day times this plus the
// milliseconds of the day.
constexpr std::int64_t kMsPerDay = 86400000;

QString upper(QStringView s) { return s.toString().toUpper(); }

// Restores the state and the calculation context when a handler leaves, normally or not.
struct StateGuard {
    // References to the dataset's own members, so the destructor writes the saved values straight
    // back into the dataset.
    DataSetState &state;
    const ColumnSet *&set;
    std::uint32_t &row;
    // Copies taken on entry. Guards can nest, as when an internal calculation reads a calculated
    // field, and each one puts back the context of the level above it.
    DataSetState savedState;
    const ColumnSet *savedSet;
    std::uint32_t savedRow;
    StateGuard(DataSetState &s, const ColumnSet *&cs, std::uint32_t &r)
        : state(s), set(cs), row(r), savedState(s), savedSet(cs), savedRow(r) {}
    ~StateGuard() { state = savedState; set = savedSet; row = savedRow; }
};

} // namespace

// --- Field ---------------------------------------------------------------------------------

const FieldDef &Field::def() const { return ds_->slot(index_).def; }

bool Field::isNull() const
{
    // A field with no row behind it (closed dataset, empty view) has no column set and counts as
    // null. For a calculated field, locating the cell may run onCalcFields.
    const auto loc = ds_->locate(index_, row_);
    return !loc.set || loc.set->isNull(loc.col, loc.row);
}

// A row_ of -1 means the current record, resolved anew at each read, so the same Field follows the
// cursor and the edit buffer.
Value Field::value() const { return ds_->fieldValue(index_, row_); }
Value Field::oldValue() const { return ds_->fieldOldValue(index_, row_); }
QString Field::asString() const { return detail::toText(value()); }
// The conversion yields 64 bits and is cut to 32 here; read values beyond 2147483647 with
// asLargeInt.
std::int32_t Field::asInteger() const { return std::int32_t(detail::toInt64(def(), value())); }
std::int64_t Field::asLargeInt() const { return detail::toInt64(def(), value()); }
double Field::asFloat() const { return detail::toDouble(def(), value()); }
Money Field::asMoney() const { return detail::toMoney(def(), value()); }
QDate Field::asDate() const { return detail::toDate(def(), value()); }
QTime Field::asTime() const { return detail::toTime(def(), value()); }
QDateTime Field::asDateTime() const { return detail::toDateTime(def(), value()); }
bool Field::asBoolean() const { return detail::toBool(def(), value()); }
QByteArray Field::asBytes() const { return detail::toBytes(value()); }

void Field::setAsString(const QString &v) const { ds_->setFieldValue(index_, row_, v); }
void Field::setAsInteger(std::int64_t v) const { ds_->setFieldValue(index_, row_, v); }
void Field::setAsFloat(double v) const { ds_->setFieldValue(index_, row_, v); }
void Field::setAsMoney(const Money &v) const { ds_->setFieldValue(index_, row_, v); }
// An invalid date is stored as null; setAsTime and setAsDateTime do the same.
void Field::setAsDate(const QDate &v) const { ds_->setFieldValue(index_, row_, v.isValid() ? Value(v) : Value()); }
void Field::setAsTime(const QTime &v) const { ds_->setFieldValue(index_, row_, v.isValid() ? Value(v) : Value()); }
void Field::setAsDateTime(const QDateTime &v) const
{
    ds_->setFieldValue(index_, row_, v.isValid() ? Value(v) : Value());
}
void Field::setAsBoolean(bool v) const { ds_->setFieldValue(index_, row_, v); }
void Field::setAsBytes(const QByteArray &v) const { ds_->setFieldValue(index_, row_, v); }
void Field::setValue(const Value &v) const { ds_->setFieldValue(index_, row_, v); }
void Field::clear() const { ds_->setFieldValue(index_, row_, Value()); }

// --- RecordView ----------------------------------------------------------------------------

Field RecordView::field(QStringView name) const
{
    const int i = ds_->fieldIndex(name);
    if (i < 0) throw DataSetError(texts::fieldNotFound(ds_->ownerName(), name.toString()));
    return Field(ds_, i, row_);
}

Field RecordView::field(int index) const { return Field(ds_, index, row_); }

UpdateStatus RecordView::updateStatus() const
{
    // A negative row stands for the current record, which may be an insert that has no stored row
    // yet.
    if (row_ < 0) return ds_->updateStatus();
    ds_->resolveEpochs();
    const auto *c = ds_->changeOf(std::uint32_t(row_));
    return c ? c->status : UpdateStatus::Unmodified;
}

// --- Params --------------------------------------------------------------------------------

int Params::indexOf(const QString &name) const
{
    // Parameter names are kept in upper case by parseCommand, so the lookup ignores case. Items
    // made from a plain '?' have no name and can be reached by index alone.
    const QString u = name.toUpper();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!items_[i].name.isEmpty() && items_[i].name == u) return int(i);
    return -1;
}

void Params::set(int index, const Value &v)
{
    if (index < 0 || index >= count()) throw DataSetError(texts::parameterNotFound(QString::number(index)));
    items_[std::size_t(index)].value = v;
    // Tells a parameter that was assigned null from one that was not assigned.
    items_[std::size_t(index)].set = true;
}

void Params::set(const QString &name, const Value &v)
{
    const int i = indexOf(name);
    if (i < 0) throw DataSetError(texts::parameterNotFound(name));
    set(i, v);
}

void Params::clearValues()
{
    // The items themselves stay, because placeholders_ refers to them by position.
    for (auto &p : items_) { p.value = Value(); p.set = false; }
}

// --- ClientDataSet: fields -----------------------------------------------------------------

ClientDataSet::ClientDataSet(QObject *parent) : QObject(parent) {}

ClientDataSet::ClientDataSet(const QString &name, QObject *parent) : QObject(parent) { setObjectName(name); }

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::addField(const FieldDef &def)
{
    // The column layout is fixed when storage is prepared, so fields cannot be added to or removed
    // from an open dataset.
    if (isActive()) throw DataSetError(texts::datasetOpen(ownerName()));
    FieldSlot s;
    s.def = def;
    fields_.push_back(s);
    rebuildNameIndex();
}

void ClientDataSet::clearFields()
{
    if (isActive()) throw DataSetError(texts::datasetOpen(ownerName()));
    fields_.clear();
    rebuildNameIndex();
}

// Must run after each change to fields_: byName_ holds positions, which shift when fields are
// removed, and calcCount_ is recounted in the same pass.
void ClientDataSet::rebuildNameIndex()
{
    byName_.clear();
    calcCount_ = 0;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        byName_.insert(fields_[i].def.name.toUpper(), int(i));
        if (fields_[i].def.kind == FieldKind::Calculated) ++calcCount_;
    }
}

int ClientDataSet::fieldIndex(QStringView name) const { return byName_.value(upper(name), -1); }

Field ClientDataSet::field(QStringView name) const
{
    const int i = fieldIndex(name);
    if (i < 0) throw DataSetError(texts::fieldNotFound(ownerName(), name.toString()));
    // Row -1 binds the field to the current record. The cast is needed because a Field can also
    // write, even when it is obtained from a const dataset.
    return Field(const_cast<ClientDataSet *>(this), i, -1);
}

Field ClientDataSet::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DataSetError(texts::fieldNotFound(ownerName(), QString::number(index)));
    return Field(const_cast<ClientDataSet *>(this), index, -1);
}

Field ClientDataSet::findField(QStringView name) const
{
    const int i = fieldIndex(name);
    // Unlike field(), an unknown name gives a default Field, bound to no dataset, which the caller
    // has to test before use.
    return i < 0 ? Field() : Field(const_cast<ClientDataSet *>(this), i, -1);
}

void ClientDataSet::setProviderFlags(QStringView name, ProviderFlags flags)
{
    // Goes through field() so that an unknown name throws instead of indexing fields_ with -1.
    fields_[std::size_t(field(name).index())].def.providerFlags = flags;
}

void ClientDataSet::setRequired(QStringView name, bool required)
{
    fields_[std::size_t(field(name).index())].def.required = required;
}

void ClientDataSet::setReadOnly(QStringView name, bool readOnly)
{
    fields_[std::size_t(field(name).index())].def.readOnly = readOnly;
}

bool ClientDataSet::hasInternalCalc() const
{
    for (const auto &f : fields_)
        if (f.def.kind == FieldKind::InternalCalc) return true;
    return false;
}

// Lays out the columns and drops all rows. Calculated fields are numbered apart from the stored
// ones: for fields A (data), B (calculated) and C (data), A and C get columns 0 and 1 of data_ and
// B gets column 0 of calc_. Internally calculated fields count as stored.
void ClientDataSet::prepareStorage()
{
    std::vector<Storage> stored, calc;
    for (auto &f : fields_) {
        if (f.def.kind == FieldKind::Calculated) {
            f.col = int(calc.size());
            calc.push_back(storageOf(f.def.type));
        } else {
            f.col = int(stored.size());
            stored.push_back(storageOf(f.def.type));
        }
    }
    data_.reset(stored);
    buffer_.reset(stored);
    // The buffer and the calculated row each hold exactly one row, used as row 0 throughout.
    buffer_.appendRow();
    calc_.reset(calc);
    calc_.appendRow();
    // A value version_ is not expected to reach, so the next read of a calculated field
    // recalculates.
    calcVersion_ = ~0ull;
    kind_.clear();
    free_.clear();
    natural_.clear();
    view_.clear();
    log_.clear();
    pendingEpochs_ = 0;
}

// --- cells ---------------------------------------------------------------------------------

void ClientDataSet::requireActive() const
{
    if (state_ == DataSetState::Inactive) throw DataSetError(texts::datasetClosed());
}

// Finds the cell behind a field. An explicit row wins, then the row a calculation handler is
// working on, then the edit buffer, then the cursor's row; with none of these the result has no
// column set. For a calculated field the location is good only until another row is calculated,
// since calc_ holds a single row.
ClientDataSet::Loc ClientDataSet::locate(int field, std::int64_t row) const
{
    const FieldSlot &s = slot(field);
    if (s.def.kind == FieldKind::Calculated) {
        const ColumnSet *set = nullptr;
        std::uint32_t r = 0;
        if (row >= 0) {
            set = &data_;
            r = std::uint32_t(row);
        } else if (ctxSet_) {
            // Inside the handler the row under construction is returned as it stands; calling
            // ensureCalc here would start over what is being calculated.
            if (state_ == DataSetState::CalcFields) return {&calc_, 0, s.col};
            set = ctxSet_;
            r = ctxRow_;
        } else if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
            set = &buffer_;
        } else if (state_ == DataSetState::Browse && cur_ >= 0 && std::size_t(cur_) < view_.size()) {
            set = &data_;
            r = view_[std::size_t(cur_)];
        } else {
            return {};
        }
        // The source row is known now; calculate it unless the cache already holds it.
        ensureCalc(set, r);
        return {&calc_, 0, s.col};
    }
    // An explicit row reads data_ even during an edit, so it shows the posted values and not those
    // in the buffer.
    if (row >= 0) return {&data_, std::uint32_t(row), s.col};
    if (ctxSet_) return {ctxSet_, ctxRow_, s.col};
    switch (state_) {
    case DataSetState::Edit:
    case DataSetState::Insert: return {&buffer_, 0, s.col};
    case DataSetState::Browse:
        if (cur_ >= 0 && std::size_t(cur_) < view_.size()) return {&data_, view_[std::size_t(cur_)], s.col};
        return {};
    default: return {};
    }
}

// Turns the stored form back into a Value; each case must mirror the one in writeCell, since the
// column sets know storage classes and not field types.
Value ClientDataSet::readCell(const Loc &loc, const FieldDef &def) const
{
    if (!loc.set || loc.set->isNull(loc.col, loc.row)) return Value();
    const ColumnSet &s = *loc.set;
    switch (def.type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: return s.textAt(loc.col, loc.row);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: return s.intAt(loc.col, loc.row);
    case FieldType::Boolean: return s.intAt(loc.col, loc.row) != 0;
    case FieldType::Float: return s.realAt(loc.col, loc.row);
    // Decimals are stored as whole units of the field's scale: 1234 at scale 2 is 12.34.
    case FieldType::Bcd: return Money(s.intAt(loc.col, loc.row), def.scale);
    case FieldType::Date: return QDate::fromJulianDay(s.intAt(loc.col, loc.row));
    case FieldType::Time: return QTime::fromMSecsSinceStartOfDay(int(s.intAt(loc.col, loc.row)));
    case FieldType::DateTime: {
        const std::int64_t v = s.intAt(loc.col, loc.row);
        // Day 10 at 06:00 is stored as 885600000; dividing by 86400000 gives day 10 and the
        // remainder 21600000 ms is 06:00. The value comes back marked as UTC.
        return QDateTime(QDate::fromJulianDay(v / kMsPerDay), QTime::fromMSecsSinceStartOfDay(int(v % kMsPerDay)),
                         Qt::UTC);
    }
    case FieldType::Blob: return s.bytesAt(loc.col, loc.row);
    }
    return Value();
}

// Expects a value already normalized for the field: std::get throws when the variant holds another
// type. Null is handled first because it has no type to take out.
void ClientDataSet::writeCell(ColumnSet &set, std::uint32_t row, int col, const FieldDef &def, const Value &v)
{
    if (isNull(v)) {
        set.setNull(col, row);
        return;
    }
    switch (def.type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: set.setText(col, row, std::get<QString>(v)); break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: set.setInt(col, row, std::get<std::int64_t>(v)); break;
    case FieldType::Boolean: set.setInt(col, row, std::get<bool>(v) ? 1 : 0); break;
    case FieldType::Float: set.setReal(col, row, std::get<double>(v)); break;
    // Rescaled before the units are taken; otherwise 12.5 held at scale 1 (125 units) would read
    // back as 1.25 in a column of scale 2.
    case FieldType::Bcd: set.setInt(col, row, std::get<Money>(v).rescaled(def.scale).units()); break;
    case FieldType::Date: set.setInt(col, row, std::get<QDate>(v).toJulianDay()); break;
    case FieldType::Time: set.setInt(col, row, std::get<QTime>(v).msecsSinceStartOfDay()); break;
    case FieldType::DateTime: {
        const QDateTime &t = std::get<QDateTime>(v);
        // Stores the value's own date and time parts without converting between time zones.
        set.setInt(col, row, t.date().toJulianDay() * kMsPerDay + t.time().msecsSinceStartOfDay());
        break;
    }
    case FieldType::Blob: set.setBytes(col, row, std::get<QByteArray>(v)); break;
    }
}

Value ClientDataSet::fieldValue(int field, std::int64_t row) const
{
    return readCell(locate(field, row), slot(field).def);
}

// Gives the value as last known before the pending change. A new record has none, an edited one is
// looked up by editRow_, and a row without a log entry answers with its stored value, which an
// open edit has not touched yet.
Value ClientDataSet::fieldOldValue(int field, std::int64_t row) const
{
    const FieldSlot &s = slot(field);
    // Calculated fields keep no history, so the current value is returned.
    if (s.def.kind == FieldKind::Calculated) return fieldValue(field, row);
    std::uint32_t r;
    if (row >= 0) {
        r = std::uint32_t(row);
    } else if (state_ == DataSetState::Insert) {
        return Value();
    } else if (state_ == DataSetState::Edit) {
        r = editRow_;
    } else if (cur_ >= 0 && std::size_t(cur_) < view_.size()) {
        r = view_[std::size_t(cur_)];
    } else {
        return Value();
    }
    resolveEpochs();
    if (const Change *c = changeOf(r)) {
        // The row was already written in a transaction still open: what was written there is the
        // old value now, not the original from before it.
        if (c->epoch && c->snapshot != npos) return readCell({&data_, c->snapshot, s.col}, s.def);
        if (c->status == UpdateStatus::Inserted) return Value();
        // An entry without an original, such as a row deleted without having been edited, falls
        // through to the stored row, which still holds its values.
        if (c->original != npos) return readCell({&data_, c->original, s.col}, s.def);
    }
    return readCell({&data_, r, s.col}, s.def);
}

// Where a write goes depends on the state: the edit buffer while editing, the calculated row
// inside onCalcFields, the row being completed during an internal calculation. Other states refuse
// it.
void ClientDataSet::setFieldValue(int field, std::int64_t row, const Value &v)
{
    const FieldSlot &s = slot(field);
    // Rows addressed by number are read-only; changes have to pass through the buffer so that they
    // are logged.
    if (row >= 0) throw DataSetError(texts::notEditing(ownerName()));
    switch (state_) {
    case DataSetState::Inactive: throw DataSetError(texts::datasetClosed());
    case DataSetState::CalcFields:
        // While a row is being shown, the handler may set calculated fields only; changing stored
        // data there would bypass the log.
        if (s.def.kind != FieldKind::Calculated) throw DataSetError(texts::notEditing(ownerName()));
        writeCell(calc_, 0, s.col, s.def, detail::normalize(s.def, v));
        return;
    case DataSetState::InternalCalc:
        // ctxSet_ is const for the sake of readers, but in this state runInternalCalc set it from
        // a non-const set, either data_ or buffer_.
        if (s.def.kind == FieldKind::InternalCalc)
            writeCell(*const_cast<ColumnSet *>(ctxSet_), ctxRow_, s.col, s.def, detail::normalize(s.def, v));
        else if (s.def.kind == FieldKind::Calculated)
            writeCell(calc_, 0, s.col, s.def, detail::normalize(s.def, v));
        else
            throw DataSetError(texts::notEditing(ownerName()));
        return;
    case DataSetState::Edit:
    case DataSetState::Insert: {
        if (s.def.kind == FieldKind::Calculated || s.def.readOnly)
            throw DataSetError(QStringLiteral("Field '%1' cannot be modified").arg(s.def.displayName()));
        writeCell(buffer_, 0, s.col, s.def, detail::normalize(s.def, v));
        modified_ = true;
        // Makes ensureCalc see the buffer as changed, so dependent calculated fields are worked
        // out again.
        ++version_;
        // A new record is not in view_ yet, so the position it is to take is reported instead of
        // the cursor.
        emit rowChanged(state_ == DataSetState::Insert ? insertAt_ : cur_);
        return;
    }
    case DataSetState::Browse: throw DataSetError(texts::notEditing(ownerName()));
    }
}

// Fills calc_ for one row. The cache is keyed by column set, row and version_, so reading several
// calculated fields of one row runs the handler once, and whatever changes data has to raise
// version_.
void ClientDataSet::ensureCalc(const ColumnSet *set, std::uint32_t row) const
{
    if (!hasCalculated()) return;
    if (calcSet_ == set && calcRow_ == row && calcVersion_ == version_) return;
    auto *self = const_cast<ClientDataSet *>(this);
    // Clears the values of the previous row, which would otherwise show through wherever the
    // handler sets nothing.
    calc_.nullRow(0);
    // Mark the cache first: a handler that reads its own calculated fields must not recurse.
    calcSet_ = set;
    calcRow_ = row;
    calcVersion_ = version_;
    if (onCalcFields) {
        // The handler sees this row as the current record through ctxSet_ and ctxRow_, without the
        // cursor moving.
        StateGuard guard(self->state_, ctxSet_, ctxRow_);
        self->state_ = DataSetState::CalcFields;
        ctxSet_ = set;
        ctxRow_ = row;
        try {
            self->onCalcFields(*self);
        } catch (...) {
            // The cache was marked as filled before the handler ran; undo that so the next read
            // tries again instead of showing a half-calculated row.
            calcVersion_ = ~0ull;
            throw;
        }
    }
}

// Runs the same handler as ensureCalc, but in a state where its results for internally calculated
// fields are stored in the row itself. These can therefore be sorted and filtered like data.
void ClientDataSet::runInternalCalc(ColumnSet &set, std::uint32_t row)
{
    if (!onCalcFields) return;
    StateGuard guard(state_, ctxSet_, ctxRow_);
    state_ = DataSetState::InternalCalc;
    ctxSet_ = &set;
    ctxRow_ = row;
    onCalcFields(*this);
}

// --- rows ----------------------------------------------------------------------------------

std::uint32_t ClientDataSet::allocRow()
{
    // Reuses the row freed last. Row numbers are thus recycled, and one must not be kept anywhere
    // after its row is freed.
    if (!free_.empty()) {
        const std::uint32_t r = free_.back();
        free_.pop_back();
        kind_[r] = Live;
        return r;
    }
    const std::uint32_t r = data_.appendRow();
    kind_.push_back(Live);
    return r;
}

// Accepts npos, so callers can pass an original or snapshot that may not exist. Taking the number
// out of natural_, view_ and log_ is up to the caller.
void ClientDataSet::freeRow(std::uint32_t row)
{
    if (row == npos) return;
    data_.nullRow(row);
    kind_[row] = Free;
    free_.push_back(row);
}

// Saves a row's values under a new row number that is not entered in natural_, so the copy cannot
// appear in the view. The log entry that holds the number must free it.
std::uint32_t ClientDataSet::shadowCopy(std::uint32_t row)
{
    const std::uint32_t r = allocRow();
    data_.copyRow(r, data_, row);
    kind_[r] = Shadow;
    return r;
}

void ClientDataSet::clearRows()
{
    data_.clear();
    buffer_.clear();
    // The buffer needs its one row back as soon as it has columns; before the first layout it has
    // none.
    if (buffer_.columnCount()) buffer_.appendRow();
    calcVersion_ = ~0ull;
    kind_.clear();
    free_.clear();
    natural_.clear();
    view_.clear();
    log_.clear();
    pendingEpochs_ = 0;
    cur_ = -1;
    bof_ = eof_ = true;
    editRow_ = npos;
    modified_ = false;
}

// Common end of open and createDataSet: completes the rows, resolves the index, builds the view
// and announces the result.
void ClientDataSet::afterLoad()
{
    state_ = DataSetState::Browse;
    // Must come before rebuildView, since the filter and the index may use the fields calculated
    // here.
    if (hasInternalCalc() && onCalcFields)
        for (std::uint32_t r : natural_) runInternalCalc(data_, r);
    ++version_;
    try {
        // Index names set while closed are checked only now that the fields exist; an unknown one
        // throws, and the dataset is closed again.
        index_ = parseFieldList(indexNames_);
    } catch (...) {
        close();
        throw;
    }
    rebuildView();
    cur_ = view_.empty() ? -1 : 0;
    // A fresh dataset stands on its first row with bof_ set; eof_ is set as well only when there
    // are no rows.
    bof_ = true;
    eof_ = view_.empty();
    emit dataReset();
    emit stateChanged();
    emit currentChanged();
    if (afterOpen) afterOpen(*this);
}

bool ClientDataSet::rowPasses(std::uint32_t row)
{
    if (!filtered_ || !filter_) return true;
    // The filter gets the stored row by number, so it judges posted values even while the buffer
    // holds others.
    return filter_(RecordView(this, row));
}

int ClientDataSet::compareRows(std::uint32_t a, std::uint32_t b) const
{
    // The first field that differs decides; rows equal in all index fields give 0.
    for (int f : index_) {
        const int c = data_.compareCells(slot(f).col, a, data_, b);
        if (c) return c;
    }
    return 0;
}

// Rebuilds view_ from natural_, leaving out deleted rows and those the filter rejects. cur_ is not
// adjusted, so callers note the current row beforehand and look it up again afterwards.
void ClientDataSet::rebuildView()
{
    view_.clear();
    view_.reserve(natural_.size());
    for (std::uint32_t r : natural_)
        if (kind_[r] == Live && rowPasses(r)) view_.push_back(r);
    if (!index_.empty())
        std::stable_sort(view_.begin(), view_.end(),
                         [this](std::uint32_t a, std::uint32_t b) { return compareRows(a, b) < 0; });
}

// Finds the place after all rows with an equal key: for keys 1, 2, 2, 3 a row with key 2 goes to
// position 3. The view must be sorted and must not contain the row.
std::size_t ClientDataSet::sortedPosition(std::uint32_t row) const
{
    auto it = std::upper_bound(view_.begin(), view_.end(), row,
                               [this](std::uint32_t a, std::uint32_t b) { return compareRows(a, b) < 0; });
    return std::size_t(it - view_.begin());
}

void ClientDataSet::placeInView(std::uint32_t row, int preferred)
{
    // The preferred position counts only without an index; with one, the sort order decides where
    // the row lands.
    std::size_t pos = index_.empty() ? std::size_t(std::clamp(preferred, 0, int(view_.size()))) : sortedPosition(row);
    view_.insert(view_.begin() + std::ptrdiff_t(pos), row);
    cur_ = int(pos);
}

int ClientDataSet::viewIndexOf(std::uint32_t row) const
{
    auto it = std::find(view_.begin(), view_.end(), row);
    return it == view_.end() ? -1 : int(it - view_.begin());
}

void ClientDataSet::removeFromNatural(const std::vector<std::uint32_t> &rows)
{
    if (rows.empty()) return;
    // Marks the rows first so that one pass over natural_ removes them all, however many there
    // are.
    std::vector<bool> gone(kind_.size(), false);
    for (auto r : rows) gone[r] = true;
    natural_.erase(std::remove_if(natural_.begin(), natural_.end(), [&](std::uint32_t r) { return gone[r]; }),
                   natural_.end());
}

// Turns "A; B" into field positions. Empty parts are skipped, an unknown name throws, and an empty
// text gives an empty list, which means no sorting.
std::vector<int> ClientDataSet::parseFieldList(const QString &names) const
{
    std::vector<int> out;
    for (const QString &part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString n = part.trimmed();
        if (n.isEmpty()) continue;
        out.push_back(field(n).index());
    }
    return out;
}

std::size_t ClientDataSet::bytesUsed() const
{
    // The row lists take 4 bytes per entry. The buffer, the calculated row and the change log are
    // not included.
    return data_.bytesUsed() + kind_.capacity() + (natural_.capacity() + view_.capacity() + free_.capacity()) * 4;
}

// --- life ----------------------------------------------------------------------------------

void ClientDataSet::setCommandText(const QString &sql)
{
    commandText_ = sql;
    parseCommand();
}

// Rewrites named parameters as '?' and notes in placeholders_ which item feeds each one. "A = :ID
// OR B = :id" becomes "A = ? OR B = ?" with one item and placeholders 0, 0. Quoted text and
// comments are copied unread, so a colon or question mark inside them is no parameter.
void ClientDataSet::parseCommand()
{
    // The former items are kept aside so that a named parameter found again in the new text keeps
    // its value.
    std::vector<Params::Item> old = std::move(params_.items_);
    params_.items_.clear();
    placeholders_.clear();
    QString out;
    out.reserve(commandText_.size());
    const QString &s = commandText_;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            // Literal or quoted identifier, doubled quotes included.
            out += c;
            for (++i; i < n; ++i) {
                out += s[i];
                if (s[i] == c) {
                    // A doubled quote stands for a quote character inside the literal: copy both
                    // and go on, or the rest of the literal would be scanned for parameters.
                    if (i + 1 < n && s[i + 1] == c) { out += s[++i]; continue; }
                    break;
                }
            }
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n') out += s[i++];
            if (i < n) out += s[i];
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed comment runs to the end of the text.
            const qsizetype stop = end < 0 ? n : end + 2;
            out += s.mid(i, stop - i);
            // The loop's own increment then moves past the last character copied.
            i = stop - 1;
        } else if (c == u'?') {
            // Each '?' gets an item of its own, without a name and without a value from the former
            // text.
            params_.items_.push_back({QString(), Value(), false});
            placeholders_.push_back(int(params_.items_.size()) - 1);
            out += c;
        } else if (c == u':' && i + 1 < n && (s[i + 1].isLetter() || s[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_' || s[j] == u'$')) ++j;
            const QString name = s.mid(i + 1, j - i - 1).toUpper();
            // A name seen before in this text shares its item, so setting it once serves every
            // occurrence.
            int idx = params_.indexOf(name);
            if (idx < 0) {
                Params::Item item{name, Value(), false};
                for (const auto &o : old)
                    if (o.name == name) item = o;
                params_.items_.push_back(item);
                idx = int(params_.items_.size()) - 1;
            }
            placeholders_.push_back(idx);
            out += u'?';
            i = j - 1;
        } else {
            out += c;
        }
    }
    parsedSql_ = out;
}

void ClientDataSet::open()
{
    if (isActive()) return;
    if (!provider_) throw DataSetError(texts::noProvider(ownerName()));
    try {
        provider_->fetch(*this);
    } catch (...) {
        // A failed fetch may have left rows and fields behind; remove both so that the dataset is
        // closed as before and open can be tried again.
        clearRows();
        fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [](const FieldSlot &f) { return f.dynamic; }),
                      fields_.end());
        rebuildNameIndex();
        state_ = DataSetState::Inactive;
        throw;
    }
    afterLoad();
}

// Opens an empty dataset from the declared fields, without a provider. close runs first and drops
// dynamic fields, so the remaining ones must include at least one that is stored.
void ClientDataSet::createDataSet()
{
    if (isActive()) close();
    bool any = false;
    for (const auto &f : fields_) any = any || f.def.kind != FieldKind::Calculated;
    if (!any) throw DataSetError(texts::noFields(ownerName()));
    prepareStorage();
    afterLoad();
}

void ClientDataSet::close()
{
    if (!isActive()) return;
    // An open edit and all pending changes are discarded here, neither posted nor asked about.
    clearRows();
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [](const FieldSlot &f) { return f.dynamic; }),
                  fields_.end());
    rebuildNameIndex();
    // Only the resolved positions go; indexNames_ stays, so the next open sorts the same way.
    index_.clear();
    state_ = DataSetState::Inactive;
    emit dataReset();
    emit stateChanged();
    emit currentChanged();
}

// Fetches the rows again, keeping the cursor by record number and not by key. afterOpen is not
// called.
void ClientDataSet::refresh()
{
    requireActive();
    checkBrowseMode();
    // Checked after checkBrowseMode, because posting an open edit can itself add a change that a
    // new fetch would lose.
    if (changeCount() > 0) throw DataSetError(texts::refreshPending(ownerName()));
    if (!provider_) throw DataSetError(texts::noProvider(ownerName()));
    const int keep = recNo();
    clearRows();
    prepareStorage();
    try {
        provider_->fetch(*this);
    } catch (...) {
        close();
        throw;
    }
    state_ = DataSetState::Browse;
    if (hasInternalCalc() && onCalcFields)
        for (std::uint32_t r : natural_) runInternalCalc(data_, r);
    ++version_;
    rebuildView();
    // With record 8 current and 5 rows fetched, the clamp gives 5 and the cursor index 4. Record
    // 0, from a view that was empty, becomes the first row.
    cur_ = view_.empty() ? -1 : std::clamp(keep, 1, int(view_.size())) - 1;
    bof_ = cur_ <= 0;
    eof_ = view_.empty();
    emit dataReset();
    emit currentChanged();
}

// --- navigation ----------------------------------------------------------------------------

void ClientDataSet::setCurrent(int index)
{
    // Leaves bof_ and eof_ alone; each caller sets them to suit its own move.
    cur_ = index;
    emit currentChanged();
}

void ClientDataSet::first()
{
    requireActive();
    checkBrowseMode();
    setCurrent(view_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = view_.empty();
}

void ClientDataSet::last()
{
    requireActive();
    checkBrowseMode();
    eof_ = true;
    bof_ = view_.empty();
    setCurrent(int(view_.size()) - 1);
}

void ClientDataSet::next()
{
    requireActive();
    checkBrowseMode();
    if (std::size_t(cur_ + 1) < view_.size()) {
        bof_ = eof_ = false;
        setCurrent(cur_ + 1);
    } else {
        // On the last row the cursor stays and only eof_ is set: with three rows, next() at index
        // 2 leaves 2. A loop until eof_ thus visits the last row before it ends.
        eof_ = true;
        bof_ = view_.empty();
    }
}

void ClientDataSet::prior()
{
    requireActive();
    checkBrowseMode();
    if (cur_ > 0) {
        bof_ = eof_ = false;
        setCurrent(cur_ - 1);
    } else {
        bof_ = true;
        eof_ = view_.empty();
    }
}

// Returns the rows really moved, negative when going back. From index 1 of three rows, moveBy(5)
// moves once, then the second next() sets eof_ and the result is 1.
int ClientDataSet::moveBy(int distance)
{
    int moved = 0;
    for (; distance > 0 && !eof_; --distance) {
        const int before = cur_;
        next();
        if (cur_ != before) ++moved;
    }
    for (; distance < 0 && !bof_; ++distance) {
        const int before = cur_;
        prior();
        if (cur_ != before) --moved;
    }
    return moved;
}

int ClientDataSet::recNo() const
{
    // A new record has no row in the view yet; it is numbered by the position it was started at.
    if (state_ == DataSetState::Insert) return insertAt_ + 1;
    if (view_.empty() || cur_ < 0) return 0;
    return cur_ + 1;
}

void ClientDataSet::setRecNo(int recNo)
{
    requireActive();
    checkBrowseMode();
    if (view_.empty()) return;
    bof_ = eof_ = false;
    // Out-of-range numbers go to the nearest end instead of failing.
    const int target = std::clamp(recNo, 1, int(view_.size())) - 1;
    if (target != cur_) setCurrent(target);
}

RecordView ClientDataSet::recordAt(int visibleIndex) const
{
    auto *self = const_cast<ClientDataSet *>(this);
    // View -1 reads the current record, so a grid drawing the edited row gets the buffer's values.
    // An index past the end throws from at().
    if (visibleIndex < 0 || (state_ == DataSetState::Edit && visibleIndex == cur_)) return RecordView(self, -1);
    return RecordView(self, view_.at(std::size_t(visibleIndex)));
}

// --- editing -------------------------------------------------------------------------------

int ClientDataSet::addRecordUpdater(std::function<void()> updater)
{
    // The returned id is the handle for removeRecordUpdater; ids are counted up and not reused.
    updaters_.emplace_back(++nextUpdater_, std::move(updater));
    return nextUpdater_;
}

void ClientDataSet::removeRecordUpdater(int id)
{
    updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(), [id](const auto &u) { return u.first == id; }),
                    updaters_.end());
}

void ClientDataSet::runRecordUpdaters()
{
    const auto copy = updaters_; // an updater may unregister itself
    for (const auto &u : copy) u.second();
}

// Brings the dataset back to browsing before anything that moves the cursor or rebuilds the view.
// An edit with changes is posted, and that may throw and stop the caller; an untouched one is
// dropped, so an empty new record is not stored.
void ClientDataSet::checkBrowseMode()
{
    requireActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    // Runs before modified_ is looked at, since an updater may write fields. post runs them a
    // second time, so an updater must bear being called twice in a row.
    runRecordUpdaters();
    if (modified_) post();
    else cancel();
}

void ClientDataSet::insert()
{
    requireActive();
    checkBrowseMode();
    buffer_.nullRow(0);
    // The new record is to go in front of the current one. cur_ itself stays, which lets cancel
    // return to it.
    insertAt_ = cur_ < 0 ? 0 : cur_;
    editRow_ = npos;
    modified_ = false;
    state_ = DataSetState::Insert;
    ++version_;
    bof_ = eof_ = false;
    emit stateChanged();
    emit currentChanged();
}

void ClientDataSet::append()
{
    requireActive();
    checkBrowseMode();
    buffer_.nullRow(0);
    // One past the last visible row, which makes doPost add the row at the end of natural_.
    insertAt_ = int(view_.size());
    editRow_ = npos;
    modified_ = false;
    state_ = DataSetState::Insert;
    ++version_;
    bof_ = eof_ = false;
    emit stateChanged();
    emit currentChanged();
}

void ClientDataSet::edit()
{
    requireActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
    // With no record to edit, a new one is started.
    if (view_.empty()) {
        insert();
        return;
    }
    editRow_ = view_[std::size_t(cur_)];
    // The edit happens on a copy; data_ keeps the old values until doPost, so cancel has nothing
    // to restore.
    buffer_.copyRow(0, data_, editRow_);
    modified_ = false;
    state_ = DataSetState::Edit;
    ++version_;
    emit stateChanged();
}

void ClientDataSet::checkRequired()
{
    for (const auto &f : fields_) {
        // Read-only fields are skipped because the user could not fill them in; calculated ones
        // have no cell in the buffer or are set by the handler.
        if (f.def.kind != FieldKind::Data || !f.def.required || f.def.readOnly) continue;
        if (buffer_.isNull(f.col, 0)) throw DataSetError(texts::fieldRequired(f.def.displayName()));
    }
}

// Does nothing outside an edit or insert. beforePost runs once, while the check and the store are
// repeated as long as onPostError asks for it. If the required check fails for good, the dataset
// stays in its editing state and afterPost is not run.
void ClientDataSet::post()
{
    requireActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    runRecordUpdaters();
    if (beforePost) beforePost(*this);
    for (;;) {
        try {
            checkRequired();
            doPost();
            break;
        } catch (const DataSetError &e) {
            if (!onPostError) throw;
            // A handler that leaves the action alone lets the original error through.
            PostErrorAction action = PostErrorAction::Fail;
            onPostError(*this, e, action);
            if (action == PostErrorAction::Fail) throw;
            if (action == PostErrorAction::Abort) throw Aborted();
        }
    }
    if (afterPost) afterPost(*this);
}

void ClientDataSet::doPost()
{
    // Done in the buffer first, so the calculated values are stored together with the record and
    // count for the index and filter below.
    if (hasInternalCalc()) runInternalCalc(buffer_, 0);
    if (state_ == DataSetState::Edit) {
        const std::uint32_t row = editRow_;
        // Must precede the copy: logEdit saves the old values from data_, which the next line
        // overwrites.
        if (logChanges_) logEdit(row);
        data_.copyRow(row, buffer_, 0);
        state_ = DataSetState::Browse;
        editRow_ = npos;
        modified_ = false;
        ++version_;
        const int old = cur_;
        bool moved = false;
        if (!index_.empty() || filtered_) {
            // Takes the row out before placing it again, because sortedPosition needs a sorted
            // view without it; its new key may belong elsewhere.
            view_.erase(view_.begin() + old);
            if (rowPasses(row)) placeInView(row, old);
            else cur_ = std::min(old, int(view_.size()) - 1);
            // When the same row is back at the same position, listeners need to redraw that row
            // alone.
            moved = cur_ != old || view_.size() <= std::size_t(old) || view_[std::size_t(old)] != row;
        }
        if (moved) emit dataReset();
        else emit rowChanged(cur_);
    } else {
        const std::uint32_t row = allocRow();
        data_.copyRow(row, buffer_, 0);
        if (std::size_t(insertAt_) < view_.size()) {
            // view_ may be sorted or filtered, so the position is translated through the row
            // standing there; the new row goes right before it in natural order.
            auto it = std::find(natural_.begin(), natural_.end(), view_[std::size_t(insertAt_)]);
            natural_.insert(it, row);
        } else {
            natural_.push_back(row);
        }
        if (logChanges_) {
            Change c;
            // Needs no saved original: undoing an insert just removes the row.
            c.status = UpdateStatus::Inserted;
            c.seq = ++seq_;
            log_[row] = c;
        }
        state_ = DataSetState::Browse;
        modified_ = false;
        ++version_;
        if (rowPasses(row)) placeInView(row, insertAt_);
        else cur_ = std::min(insertAt_, int(view_.size()) - 1);
        emit dataReset();
    }
    bof_ = eof_ = false;
    emit stateChanged();
    emit currentChanged();
}

void ClientDataSet::cancel()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    const DataSetState from = state_;
    state_ = DataSetState::Browse;
    editRow_ = npos;
    modified_ = false;
    ++version_;
    // insert and append did not move the cursor or store a row, so leaving the state is enough to
    // show the former record again.
    if (from == DataSetState::Insert) {
        bof_ = view_.empty();
        eof_ = view_.empty();
        emit dataReset();
    } else {
        emit rowChanged(cur_);
    }
    emit stateChanged();
    emit currentChanged();
}

// On a new record this only cancels it. Otherwise the row leaves the view at once, and the log
// decides whether it is kept for undoing and applying or freed.
void ClientDataSet::deleteRecord()
{
    requireActive();
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (state_ == DataSetState::Edit) cancel();
    if (view_.empty()) throw DataSetError(texts::emptyDataset(ownerName()));
    const std::uint32_t row = view_[std::size_t(cur_)];
    // Must run before the entry is looked up, since it can erase entries and would leave the
    // pointer dangling.
    resolveEpochs();
    Change *c = changeOf(row);
    if (!logChanges_) {
        removeFromNatural({row});
        freeRow(row);
    } else if (!c) {
        Change n;
        n.status = UpdateStatus::Deleted;
        n.seq = ++seq_;
        log_[row] = n;
        // The row keeps its values and its place in natural_, so undoing the deletion brings it
        // back where it was.
        kind_[row] = Deleted;
    } else if (c->epoch) {
        // The entry belongs to an open transaction; it is only flagged, and resolveEpochs turns it
        // into a deletion or drops it when the outcome is known.
        c->changedSinceApply = true;
        kind_[row] = Deleted;
    } else if (c->status == UpdateStatus::Inserted) {
        // The record was added and deleted before being applied, so nothing is left to write.
        log_.erase(row);
        removeFromNatural({row});
        freeRow(row);
    } else {
        // The original saved by the earlier edit is kept, so undoing restores the values from
        // before both changes.
        c->status = UpdateStatus::Deleted;
        kind_[row] = Deleted;
    }
    view_.erase(view_.begin() + cur_);
    // The next row moves up under the cursor. Deleting index 2 of three rows leaves two, and the
    // cursor goes to 1; deleting the only row gives -1.
    if (std::size_t(cur_) >= view_.size()) cur_ = int(view_.size()) - 1;
    bof_ = eof_ = view_.empty();
    ++version_;
    emit dataReset();
    emit currentChanged();
}

UpdateStatus ClientDataSet::updateStatus() const
{
    if (state_ == DataSetState::Insert) return UpdateStatus::Inserted;
    if (cur_ < 0 || std::size_t(cur_) >= view_.size()) return UpdateStatus::Unmodified;
    // A change whose transaction has been committed must no longer be reported as pending.
    resolveEpochs();
    const Change *c = changeOf(view_[std::size_t(cur_)]);
    return c ? c->status : UpdateStatus::Unmodified;
}

// --- change log ----------------------------------------------------------------------------

ClientDataSet::Change *ClientDataSet::changeOf(std::uint32_t row)
{
    auto it = log_.find(row);
    return it == log_.end() ? nullptr : &it->second;
}

const ClientDataSet::Change *ClientDataSet::changeOf(std::uint32_t row) const
{
    auto it = log_.find(row);
    return it == log_.end() ? nullptr : &it->second;
}

// Called before the new values reach data_. Only the first edit saves an original: changing 10 to
// 20 and then to 30 leaves one entry with original 10. An edited new record stays Inserted.
void ClientDataSet::logEdit(std::uint32_t row)
{
    resolveEpochs();
    Change *c = changeOf(row);
    if (!c) {
        Change n;
        n.status = UpdateStatus::Modified;
        n.original = shadowCopy(row);
        n.seq = ++seq_;
        log_[row] = n;
        return;
    }
    // Tells resolveEpochs that the row now differs from what the transaction wrote.
    if (c->epoch) c->changedSinceApply = true;
}

int ClientDataSet::changeCount() const
{
    // Counts rows, not edits, and leaves out those whose transaction has been committed with no
    // later change.
    resolveEpochs();
    return int(log_.size());
}

// Settles the changes whose transaction has ended. It runs on demand, when the log is about to be
// used, so every reader of log_ has to call it first; pendingEpochs_ makes that cheap when nothing
// is waiting.
void ClientDataSet::resolveEpochs() const
{
    if (pendingEpochs_ == 0) return;
    auto *self = const_cast<ClientDataSet *>(this);
    // Collected first because the second loop erases entries, which must not happen while
    // iterating over the log.
    std::vector<std::uint32_t> rows;
    for (auto &[row, c] : log_)
        if (c.epoch && c.epoch->state != detail::Epoch::Active) rows.push_back(row);
    if (rows.empty()) return;
    std::vector<std::uint32_t> gone;
    for (auto row : rows) {
        Change &c = log_.at(row);
        const bool committed = c.epoch->state == detail::Epoch::Committed;
        --pendingEpochs_;
        c.epoch.reset();
        if (committed) {
            // The stored row equals what was committed: the entry and its copies go, and a deleted
            // row goes with them.
            if (!c.changedSinceApply) {
                if (c.appliedAs == UpdateKind::Delete || self->kind_[row] == Deleted) {
                    gone.push_back(row);
                    self->freeRow(row);
                }
                self->freeRow(c.original);
                self->freeRow(c.snapshot);
                log_.erase(row);
            } else {
                self->freeRow(c.original);
                // The committed values become the new original. Original 10, applied 20, then
                // edited to 30 leaves a change from 20 to 30, and an insert becomes Modified
                // because the record exists by now.
                c.original = c.snapshot;
                c.snapshot = npos;
                c.status = self->kind_[row] == Deleted ? UpdateStatus::Deleted : UpdateStatus::Modified;
                c.changedSinceApply = false;
            }
        } else {
            // The transaction did not commit, so the change is pending again with its former
            // status and original; only the copy of what was written is dropped.
            self->freeRow(c.snapshot);
            c.snapshot = npos;
            if (self->kind_[row] == Deleted) {
                // The insert was undone and the row has since been deleted, so there is nothing
                // left to write.
                if (c.status == UpdateStatus::Inserted) {
                    log_.erase(row);
                    gone.push_back(row);
                    self->freeRow(row);
                    // c refers to the entry just erased and must not be touched below.
                    continue;
                }
                c.status = UpdateStatus::Deleted;
            }
            c.changedSinceApply = false;
        }
    }
    // Freed rows must leave natural_ before allocRow hands their numbers out again, or one row
    // would be listed twice.
    self->removeFromNatural(gone);
    self->compactStorage();
}

void ClientDataSet::compactStorage()
{
    // Waits until no change is pending; an entry still in the log postpones it to a later call.
    if (log_.empty()) data_.compactText();
}

// Undoes all pending changes: new rows go, edited and deleted ones come back in their place.
// Changes already written in an open transaction are taken back only as far as what was written.
void ClientDataSet::cancelUpdates()
{
    if (!isActive()) return;
    cancel();
    resolveEpochs();
    std::vector<std::uint32_t> gone;
    for (auto it = log_.begin(); it != log_.end();) {
        const std::uint32_t row = it->first;
        Change &c = it->second;
        if (c.epoch) {
            // Already written in a transaction still open: go back to what was written there.
            if (c.appliedAs != UpdateKind::Delete) {
                if (c.snapshot != npos) data_.copyRow(row, data_, c.snapshot);
                kind_[row] = Live;
            }
            c.changedSinceApply = false;
            ++it;
            continue;
        }
        switch (c.status) {
        case UpdateStatus::Inserted:
            gone.push_back(row);
            freeRow(row);
            break;
        case UpdateStatus::Modified:
        case UpdateStatus::Deleted:
            // A row deleted without an earlier edit has no original; its values are still in place
            // and marking it Live is enough.
            if (c.original != npos) {
                data_.copyRow(row, data_, c.original);
                freeRow(c.original);
            }
            kind_[row] = Live;
            break;
        case UpdateStatus::Unmodified: break;
        }
        it = log_.erase(it);
    }
    removeFromNatural(gone);
    // view_ still holds the old list here, so the current row can be noted before the rebuild.
    const std::uint32_t keep = cur_ >= 0 && std::size_t(cur_) < view_.size() ? view_[std::size_t(cur_)] : npos;
    rebuildView();
    int idx = keep == npos ? -1 : viewIndexOf(keep);
    // The current row is gone: keep the position, or take the last row if the view became shorter.
    if (idx < 0) idx = view_.empty() ? -1 : std::min(std::max(cur_, 0), int(view_.size()) - 1);
    cur_ = idx;
    bof_ = eof_ = view_.empty();
    ++version_;
    compactStorage();
    emit dataReset();
    emit currentChanged();
}

// Accepts the pending changes as the stored state without writing them anywhere; afterwards they
// can neither be undone nor applied.
void ClientDataSet::mergeChangeLog()
{
    if (!isActive()) return;
    checkBrowseMode();
    resolveEpochs();
    std::vector<std::uint32_t> gone;
    for (auto it = log_.begin(); it != log_.end();) {
        Change &c = it->second;
        if (c.epoch) { ++it; continue; } // its transaction settles it
        freeRow(c.original);
        if (c.status == UpdateStatus::Deleted) {
            gone.push_back(it->first);
            freeRow(it->first);
        }
        it = log_.erase(it);
    }
    removeFromNatural(gone);
    compactStorage();
}

int ClientDataSet::applyUpdates(int maxErrors)
{
    requireActive();
    if (!provider_) throw DataSetError(texts::noProvider(ownerName()));
    return provider_->apply(*this, maxErrors, nullptr);
}

int ClientDataSet::applyUpdates(int maxErrors, UpdateTransaction &transaction)
{
    requireActive();
    if (!provider_) throw DataSetError(texts::noProvider(ownerName()));
    return provider_->apply(*this, maxErrors, &transaction);
}

// Undoes the change of one row by the same rules as cancelUpdates. It does not rebuild the view,
// move the cursor or emit signals, which remains the caller's part.
void ClientDataSet::revertRow(std::uint32_t row)
{
    Change *c = changeOf(row);
    if (!c) return;
    if (c->epoch) {
        // Written in a transaction still open: back to what was written there.
        if (c->appliedAs != UpdateKind::Delete) {
            if (c->snapshot != npos) data_.copyRow(row, data_, c->snapshot);
            kind_[row] = Live;
        }
        c->changedSinceApply = false;
        return;
    }
    switch (c->status) {
    case UpdateStatus::Inserted:
        // Erasing the entry invalidates c, hence the return straight after the row is freed.
        log_.erase(row);
        removeFromNatural({row});
        freeRow(row);
        return;
    case UpdateStatus::Modified:
    case UpdateStatus::Deleted:
        if (c->original != npos) {
            data_.copyRow(row, data_, c->original);
            freeRow(c->original);
        }
        kind_[row] = Live;
        break;
    case UpdateStatus::Unmodified: break;
    }
    log_.erase(row);
}

// --- indexes and searching -----------------------------------------------------------------

void ClientDataSet::setIndexFieldNames(const QString &names)
{
    // Before the dataset opens its fields may not exist yet: the names are resolved at open.
    if (!isActive()) {
        // The names are only remembered here, so a wrong one is not noticed until open.
        indexNames_ = names;
        index_.clear();
        return;
    }
    // Parsed before anything else changes: an unknown name throws and leaves the old order and an
    // open edit as they were.
    std::vector<int> idx = parseFieldList(names);
    checkBrowseMode();
    indexNames_ = names;
    index_ = idx;
    const std::uint32_t keep = cur_ >= 0 && std::size_t(cur_) < view_.size() ? view_[std::size_t(cur_)] : npos;
    rebuildView();
    cur_ = keep == npos ? (view_.empty() ? -1 : 0) : viewIndexOf(keep);
    emit dataReset();
    emit currentChanged();
}

// Binary search on the current index. A shorter key matches on its leading fields: with index A;B
// the key {5} finds the first row where A is 5. On failure the cursor stays where it was, though
// an open edit has been posted or cancelled.
bool ClientDataSet::findKey(const std::vector<Value> &key)
{
    requireActive();
    checkBrowseMode();
    if (index_.empty()) throw DataSetError(ownerName() + QStringLiteral(": No index currently active"));
    const std::size_t k = std::min(key.size(), index_.size());
    std::vector<Value> norm;
    // Brings each key value to its field's type, so that it compares the way the sorted cells do.
    for (std::size_t i = 0; i < k; ++i) norm.push_back(detail::normalize(slot(index_[i]).def, key[i]));
    auto cmp = [&](std::uint32_t row) {
        for (std::size_t i = 0; i < k; ++i) {
            const FieldSlot &s = slot(index_[i]);
            const int c = detail::compareValues(readCell({&data_, row, s.col}, s.def), norm[i]);
            if (c) return c;
        }
        return 0;
    };
    // lower_bound needs some value to compare with; the 0 is ignored, as cmp already holds the
    // key.
    auto it = std::lower_bound(view_.begin(), view_.end(), 0, [&](std::uint32_t row, int) { return cmp(row) < 0; });
    if (it == view_.end() || cmp(*it) != 0) return false;
    bof_ = eof_ = false;
    setCurrent(int(it - view_.begin()));
    return true;
}

// Goes through the visible rows from the top and stops at the first match, so it needs no index
// but reads up to the whole view. A number of values that differs from the number of fields gives
// false.
bool ClientDataSet::locate(const QString &fieldNames, const std::vector<Value> &values, LocateOptions options)
{
    requireActive();
    checkBrowseMode();
    const std::vector<int> fs = parseFieldList(fieldNames);
    if (fs.size() != values.size()) return false;
    struct Key { int field; Value norm; QString text; bool textual; };
    std::vector<Key> keys;
    for (std::size_t i = 0; i < fs.size(); ++i) {
        const FieldDef &d = slot(fs[i]).def;
        // The options apply to text fields alone; numbers and dates are compared as exact values
        // even when partialKey is set.
        Key key{fs[i], {}, {}, isTextType(d.type) && (options.caseInsensitive || options.partialKey)};
        if (key.textual) key.text = detail::toText(values[i]);
        else key.norm = detail::normalize(d, values[i]);
        keys.push_back(key);
    }
    for (std::size_t v = 0; v < view_.size(); ++v) {
        bool match = true;
        for (const Key &key : keys) {
            // Read by row number, so calculated fields can be searched too, at the cost of running
            // the handler for each row looked at.
            const Value cell = fieldValue(key.field, view_[v]);
            if (key.textual) {
                const QString t = detail::toText(cell);
                const auto cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                // A partial key matches the beginning: "Ma" finds "Maria" but not "Ana Maria".
                match = options.partialKey ? t.startsWith(key.text, cs) : t.compare(key.text, cs) == 0;
            } else {
                match = detail::compareValues(cell, key.norm) == 0;
            }
            if (!match) break;
        }
        if (match) {
            bof_ = eof_ = false;
            setCurrent(int(v));
            return true;
        }
    }
    return false;
}

void ClientDataSet::setFilter(std::function<bool(const RecordView &)> predicate)
{
    filter_ = std::move(predicate);
    // An active filter takes effect at once; otherwise the predicate waits until setFiltered turns
    // it on.
    if (filtered_) setFiltered(true);
}

void ClientDataSet::setFiltered(bool on)
{
    if (isActive()) checkBrowseMode();
    filtered_ = on;
    // While closed only the flag is kept; rebuildView applies it when the dataset opens.
    if (!isActive()) return;
    const std::uint32_t keep = cur_ >= 0 && std::size_t(cur_) < view_.size() ? view_[std::size_t(cur_)] : npos;
    rebuildView();
    int idx = keep == npos ? -1 : viewIndexOf(keep);
    // The current row has been filtered out, so the cursor goes to the first visible one.
    if (idx < 0) idx = view_.empty() ? -1 : 0;
    cur_ = idx;
    bof_ = idx <= 0;
    eof_ = view_.empty();
    emit dataReset();
    emit currentChanged();
}

} // namespace data
