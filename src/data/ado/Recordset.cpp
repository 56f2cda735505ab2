/*
 * Presents an engine cursor as an ADO-style record set with a current position and one buffered
 * edit. Open runs the source through the connection's parser and engine, and the cursor it gets
 * stays until closing; a null cursor_ means closed. Field reads look in pending_ first and then in
 * the cursor, and field writes go only to pending_. Update, AddNew, Requery and the moves write
 * that buffer out through FlushPending before they do their own work, whereas Close and
 * CancelUpdate drop it. position_ runs from -1 (before the first row) to the row count (after the
 * last).
 */
#include "data/ado/Recordset.h"

#include "data/ado/Connection.h"
#include "data/ado/ConnectionLink.h"
#include "data/engine/Engine.h"
#include "data/sql/LiteralValue.h"
#include "data/values/DataError.h"
#include "data/values/TextMatch.h"
#include "data/values/ValueParse.h"
#include "data/values/ValueText.h"

namespace feldwerk::data {
namespace {

[[noreturn]] void ThrowNoCurrent() {
    throw DataError(errc::kNoCurrentRecord,
                    "Kein aktueller Datensatz / either BOF or EOF is true, or the current "
                    "record has been deleted");
}

}  // namespace

// --- Field -------------------------------------------------------------------

long Field::ActualSize() const {
    return data::ActualSize(Type(), ValueRef());
}
// Nothing reaches the database here: the owner checks the value and buffers it until the next
// flush.
void Field::SetValue(const Value& v) {
    owner_->AssignField(index_, v);
}

void Fields::ThrowNoItem(std::size_t index) {
    throw DataError(errc::kItemNotFound,
                    "Feld " + std::to_string(index) + " gibt es nicht / item cannot be found");
}

Field& Fields::Item(std::string_view name) {
    for (auto& f : items_) {
        // Names are compared case-folded, and the first match wins if two fields differ only in
        // case.
        if (CaseFold(f.Name()) == CaseFold(name)) return f;
    }
    throw DataError(errc::kItemNotFound,
                    "Feld '" + std::string(name) + "' gibt es nicht / item cannot be found");
}

// --- Recordset ---------------------------------------------------------------

Recordset::Recordset() = default;
Recordset::~Recordset() {
    // The link holds a raw pointer to this object, so closing must take it off that list before
    // the memory goes.
    Close();
}

void Recordset::SetSource(std::string_view text) {
    if (cursor_) {
        throw DataError(errc::kObjectOpen,
                        "Der Datensatz ist geöffnet / operation is not allowed when the object "
                        "is open");
    }
    source_.assign(text);
}

void Recordset::SetActiveConnection(Connection* connection) {
    if (cursor_) {
        throw DataError(errc::kObjectOpen,
                        "Der Datensatz ist geöffnet / operation is not allowed when the object "
                        "is open");
    }
    connection_ = connection;
}

void Recordset::Open(std::optional<std::string> source, Connection* connection, int cursorType,
                     int lockType, long /*options*/) {
    if (cursor_) {
        throw DataError(errc::kObjectOpen,
                        "Der Datensatz ist bereits geöffnet / operation is not allowed when the "
                        "object is open");
    }
    // A missing source, a null connection and a type of -1 each keep what was set earlier, so a
    // closed record set can be opened again without arguments.
    if (source) source_ = std::move(*source);
    if (connection) connection_ = connection;
    if (cursorType != -1) cursorType_ = cursorType;
    if (lockType != -1) lockType_ = lockType;
    Execute(source_);
}

void Recordset::Execute(const std::string& text) {
    if (!connection_ || connection_->State() != kStateOpen) {
        throw DataError(errc::kObjectClosed,
                        "Die Verbindung ist geschlossen oder fehlt / the connection is closed or "
                        "missing");
    }
    // The shared pointer is held to the end of the function, so the statement outlives the engine
    // call even if the cache drops it.
    const auto parsed = connection_->Parsed(text);
    const sql::Statement& statement = *parsed;
    const auto& link = connection_->Link();
    auto cursor = link->engine->Execute(statement);
    if (!cursor) return;  // an action statement: nothing to hold open
    // The program writes field names in brackets; a "]" inside one would end
    // the name early and let the rest read as part of its statements.
    for (const auto& f : cursor->Fields()) {
        if (f.name.find(']') == std::string::npos) continue;
        throw DataError(errc::kSyntax, "Das Feld '" + f.name + "' der Tabelle '" + statement.table +
                                           "' hat ein ']' im Namen und kann nicht "
                                           "abgeglichen werden / names containing ']' "
                                           "cannot be reconciled");
    }
    // Members change only after the names passed the check: a refused table leaves the record set
    // closed and unlisted.
    link_ = link;
    cursor_ = std::move(cursor);
    link_->recordsets.push_back(this);
    BuildFields();
}

void Recordset::BuildFields() {
    // Points into the cursor's own field list, so it must be set anew for each cursor and cleared
    // with it.
    fieldInfo_ = &cursor_->Fields();
    // A field is its owner and position: the ones of an earlier open serve again.
    const std::size_t n = fieldInfo_->size();
    // Going from 5 fields to 3 erases items 3 and 4; going from 3 to 5 keeps the first three and
    // adds items 3 and 4.
    if (fields_.items_.size() > n)
        fields_.items_.erase(fields_.items_.begin() + static_cast<std::ptrdiff_t>(n),
                             fields_.items_.end());
    for (std::size_t i = fields_.items_.size(); i < n; ++i) fields_.items_.emplace_back(*this, i);
    position_ = 0;
    mode_ = Mode::None;
    pending_.clear();  // sized by the first edit
}

void Recordset::Requery(long /*options*/) {
    RequireOpen();
    // The buffered edit is written first, so that the check below already judges the state after
    // it.
    FlushPending();
    // Rows the source would yield anyway are kept, and the first one stands again.
    if (cursor_->Current()) {
        position_ = 0;
        mode_ = Mode::None;
        pending_.clear();
        return;
    }
    // Closing leaves source_ and connection_ as they are, which Execute needs. If Execute throws,
    // the record set stays closed.
    CloseFromConnection();
    Execute(source_);
}

bool Recordset::Current() {
    return cursor_ && mode_ == Mode::None && cursor_->Current();
}

void Recordset::Close() {
    if (!cursor_) return;
    CloseFromConnection();
}

// Shared by Close and Connection::Close. A buffered edit is discarded, not written. Forget
// shortens the link's list, and the loop in Connection::Close ends only because of that.
void Recordset::CloseFromConnection() {
    // The cursor goes before the link that keeps its engine alive.
    cursor_.reset();
    fieldInfo_ = nullptr;
    if (link_) link_->Forget(this);
    link_.reset();
    pending_.clear();
    mode_ = Mode::None;
    position_ = 0;
}

int Recordset::State() const noexcept {
    return cursor_ ? kStateOpen : kStateClosed;
}

void Recordset::ThrowClosed() {
    throw DataError(errc::kObjectClosed,
                    "Der Datensatz ist geschlossen / operation is not allowed when the object "
                    "is closed");
}

bool Recordset::Eof() const {
    RequireOpen();
    // A new record being filled in counts as current, even in an empty table. Otherwise an empty
    // result is at Eof and Bof at once; with 3 rows, positions 0 to 2 are records and 3 is Eof.
    if (mode_ == Mode::Add) return false;
    auto n = static_cast<long>(cursor_->RowCount());
    return n == 0 || position_ >= n;
}

bool Recordset::Bof() const {
    RequireOpen();
    if (mode_ == Mode::Add) return false;
    return cursor_->RowCount() == 0 || position_ < 0;
}

void Recordset::RequireCurrent() const {
    // Eof or Bof with one look at the row count: fields are read by the million.
    if (mode_ == Mode::Add) return;
    const auto rows = static_cast<long>(cursor_->RowCount());
    if (position_ < 0 || position_ >= rows) ThrowNoCurrentRecord();
}

const Value& Recordset::ReadField(std::size_t index) const {
    RequireOpen();
    // Checked before RequireCurrent, since a new record has no row in the cursor yet. Fields not
    // assigned so far read as null.
    if (mode_ == Mode::Add) return PendingOrNull(index);
    RequireCurrent();
    // An edited field shows its buffered value before it is saved; the untouched fields of the
    // same record still come from the cursor.
    if (mode_ == Mode::Edit && pending_[index]) return *pending_[index];
    return cursor_->Read(static_cast<std::size_t>(position_), index);
}

const std::vector<Value>* Recordset::CurrentValues() {
    RequireOpen();
    // The cursor's row lacks the buffered values, so during an edit or a new record the caller
    // gets nullptr and has to read field by field.
    if (mode_ != Mode::None) return nullptr;
    RequireCurrent();
    return &cursor_->Values(static_cast<std::size_t>(position_));
}

void Recordset::ThrowNoCurrentRecord() {
    ThrowNoCurrent();
}

void Recordset::MoveFirst() {
    RequireOpen();
    // The flush has to precede the row count and the new position, because appending a buffered
    // record sets position_ itself.
    FlushPending();
    if (cursor_->RowCount() == 0) ThrowNoCurrent();
    position_ = 0;
}

void Recordset::MoveLast() {
    RequireOpen();
    FlushPending();
    if (cursor_->RowCount() == 0) ThrowNoCurrent();
    position_ = static_cast<long>(cursor_->RowCount()) - 1;
}

void Recordset::MoveNext() {
    RequireOpen();
    FlushPending();
    // Moving on from the last row is allowed and ends at Eof; only the next call raises the error.
    if (Eof()) ThrowNoCurrent();
    ++position_;
}

void Recordset::MovePrevious() {
    RequireOpen();
    FlushPending();
    if (Bof()) ThrowNoCurrent();
    --position_;
}

void Recordset::Move(long n) {
    RequireOpen();
    FlushPending();
    // Move(0) stays on the record but has already saved a buffered edit.
    if (n == 0) return;
    if ((n > 0 && Eof()) || (n < 0 && Bof())) ThrowNoCurrent();
    auto rows = static_cast<long>(cursor_->RowCount());
    long target = position_ + n;
    // Overshooting stops one step outside the rows. With 10 rows and position 7, Move(5) gives 12
    // and ends at 10, which is Eof; Move(-9) gives -2 and ends at -1, which is Bof.
    position_ = std::clamp(target, -1L, rows);
}

std::size_t Recordset::RecordCount() const {
    RequireOpen();
    // A new record is not counted before it is flushed, since until then it exists only in
    // pending_.
    return cursor_->RowCount();
}

std::size_t Recordset::AbsolutePosition() const {
    // Positions count from 1 for the caller, which leaves 0 to say that there is no current
    // record.
    if (Eof() || Bof()) return 0;
    return static_cast<std::size_t>(position_) + 1;
}

Fields& Recordset::GetFields() {
    RequireOpen();
    return fields_;
}

const Value& Recordset::PendingOrNull(std::size_t index) const {
    // Static because the function returns a reference, which must outlive the call.
    static const Value kNull;
    return pending_[index] ? *pending_[index] : kNull;
}

void Recordset::AssignField(std::size_t index, const Value& v) {
    RequireOpen();
    RequireCurrent();
    if (link_->engine->ReadOnly()) {
        throw DataError(errc::kReadOnly,
                        "Die Datenbank ist schreibgeschützt geöffnet / the database is opened "
                        "read-only");
    }
    const FieldInfo& info = cursor_->Fields()[index];
    // Conversion and length check come before any change of mode_ or pending_, so a refused value
    // leaves an edit in progress as it was.
    Value converted = ConvertTo(v, info.type);
    // A definedSize of 0 or less sets no limit. With 50, a text of 50 characters passes and one of
    // 51 is refused.
    if (converted.kind() == Value::Kind::Text && info.definedSize > 0 && IsTextType(info.type) &&
        CharCount(converted.AsText()) > static_cast<std::size_t>(info.definedSize)) {
        throw DataError(errc::kValueTooLong, "Der Wert ist zu lang für das Feld '" + info.name +
                                                 "' (höchstens " +
                                                 std::to_string(info.definedSize) +
                                                 " Zeichen) / the value is too long for the field");
    }
    if (mode_ == Mode::None) {
        // Most opened records are only read: the pending list comes with an edit.
        pending_.assign(fieldInfo_->size(), std::nullopt);
        mode_ = Mode::Edit;
    }
    pending_[index] = std::move(converted);
}

void Recordset::AddNew() {
    RequireOpen();
    // Saves an edit still open on the current record, which the assign below would otherwise wipe
    // out.
    FlushPending();
    if (link_->engine->ReadOnly()) {
        throw DataError(errc::kReadOnly,
                        "Die Datenbank ist schreibgeschützt geöffnet / the database is opened "
                        "read-only");
    }
    pending_.assign(cursor_->Fields().size(), std::nullopt);
    // position_ stays where it was until the record is appended, so that CancelUpdate can return
    // there.
    mode_ = Mode::Add;
}

void Recordset::Update() {
    RequireOpen();
    FlushPending();
}

// Writes the buffered edit, if there is one. When the cursor throws, mode_ and pending_ are still
// set: the edit stays pending, and the next move or Update tries it again unless CancelUpdate
// drops it.
void Recordset::FlushPending() {
    if (mode_ == Mode::None) return;
    ColumnValues changes;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        // Only assigned fields are passed on. A field set to null is an engaged entry holding a
        // null value and is written; an untouched one is nullopt and is left out.
        if (pending_[i]) changes.emplace_back(i, *pending_[i]);
    }
    if (mode_ == Mode::Add) {
        // A new record is appended even when no field was assigned, and it becomes the current
        // one.
        auto row = cursor_->Append(changes);
        position_ = static_cast<long>(row);
    } else if (!changes.empty()) {
        cursor_->Update(static_cast<std::size_t>(position_), changes);
    }
    mode_ = Mode::None;
    pending_.clear();
}

void Recordset::CancelUpdate() {
    // Unlike the other edit calls, this one does nothing on a closed record set instead of raising
    // an error.
    if (!cursor_) return;
    if (mode_ == Mode::Add)
        position_ = std::min<long>(position_, static_cast<long>(cursor_->RowCount()));
    mode_ = Mode::None;
    pending_.clear();
}

}  // namespace feldwerk::data
