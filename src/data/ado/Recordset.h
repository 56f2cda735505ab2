// An ADO-style record set: a keyset cursor over the rows of one statement
// (a table, a select with conditions, a count), scrollable and updatable.
// The current record is the unit the comparison works on.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/values/FieldInfo.h"
#include "data/values/Value.h"

namespace feldwerk::data {

class Connection;
class Cursor;
class Recordset;
struct ConnectionLink;

inline constexpr int kOpenDynamic = 2;
inline constexpr int kLockOptimistic = 3;

// One column of the current record.
class Field {
  public:
    Field(Recordset& owner, std::size_t index) : owner_(&owner), index_(index) {}
    // The column's description; throws 3704 when the record set is closed.
    const FieldInfo& Info() const;
    const std::string& Name() const { return Info().name; }
    int Type() const { return Info().type; }
    long Attributes() const { return Info().attributes; }
    long DefinedSize() const { return Info().definedSize; }
    // Bytes of the current value (ActualSize of ValueText.h).
    long ActualSize() const;
    // The current value. Throws 3021 at EOF or BOF.
    Value GetValue() const;
    // The same without a copy: owned by the record set and valid until it
    // moves, writes, re-queries or closes. Throws as GetValue.
    const Value& ValueRef() const;
    // Assigns a value to the current record; written by Update. The value is
    // converted to the field's type first: 3421 when it cannot be, -2147217887
    // when a text is longer than DefinedSize; the record is unchanged then.
    // Throws 3021 at EOF or BOF (outside AddNew), 3027 on a read-only database.
    void SetValue(const Value& v);

  private:
    Recordset* owner_;
    std::size_t index_;
};

class Fields {
  public:
    std::size_t Count() const noexcept { return items_.size(); }
    // Throws 3265 when index or name does not exist.
    Field& Item(std::size_t index) {
        if (index >= items_.size()) ThrowNoItem(index);
        return items_[index];
    }
    Field& Item(std::string_view name);

  private:
    friend class Recordset;
    [[noreturn]] static void ThrowNoItem(std::size_t index);
    std::vector<Field> items_;
};

class Recordset {
  public:
    Recordset();
    ~Recordset();  // closes
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Source and connection may be set only while closed (3705 otherwise).
    // The text is copied into the storage the last source had.
    void SetSource(std::string_view text);
    const std::string& Source() const noexcept { return source_; }
    void SetActiveConnection(Connection* connection);
    Connection* ActiveConnection() const noexcept { return connection_; }

    // Opens the statement: source (or Source when omitted) on connection (or
    // ActiveConnection when null). cursorType and lockType -1 keep those of
    // the first opening. Positioned on the first row; EOF and BOF when empty.
    // An insert statement is executed and leaves the record set closed.
    // Throws 3705 when open, 3704 without an open connection, the parser's
    // -2147217900, and the engine's errors (3078, ...).
    void Open(std::optional<std::string> source, Connection* connection = nullptr,
              int cursorType = -1, int lockType = -1, long options = -1);
    void Open() { Open(std::nullopt); }  // every argument omitted
    // Runs the source again and positions on the first row. 3704 when closed.
    void Requery(long options = -1);
    // True when the record set is open, has no pending edit, and running its
    // source again now would give exactly the rows it holds. Throws the
    // engine's errors.
    bool Current();
    // The values of the current record as its fields read them, valid until
    // the record set moves, writes, re-queries or closes; nullptr while an
    // edit is pending. Throws as Field::GetValue.
    const std::vector<Value>* CurrentValues();
    // Discards a pending edit. No-op when closed.
    void Close();
    int State() const noexcept;

    bool Eof() const;
    bool Bof() const;
    // Moves write a pending edit first (as ADO does). MoveNext at EOF and
    // MovePrevious at BOF raise 3021; MoveFirst and MoveLast on an empty set too.
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    // Moves by n records from the current one; past either end gives EOF or BOF.
    void Move(long n);
    // The number of rows of the keyset (after AddNew, including the new one).
    std::size_t RecordCount() const;
    // 1-based number of the current record; 0 at EOF or BOF.
    std::size_t AbsolutePosition() const;

    Fields& GetFields();

    // Starts a new record (writes a pending edit first); its fields are Null
    // until assigned. Update appends it. 3027 on a read-only database.
    void AddNew();
    // Writes the pending edit or new record. Throws the engine's errors and
    // keeps the pending values then, so that CancelUpdate can drop them.
    void Update();
    void CancelUpdate();
    bool EditPending() const noexcept { return mode_ != Mode::None; }

    int CursorType() const noexcept { return cursorType_; }
    int LockType() const noexcept { return lockType_; }

  private:
    friend class Field;
    friend class Connection;
    enum class Mode { None, Edit, Add };

    void RequireOpen() const {
        if (!cursor_) ThrowClosed();
    }
    [[noreturn]] static void ThrowClosed();
    void RequireCurrent() const;
    [[noreturn]] static void ThrowNoCurrentRecord();
    const Value& PendingOrNull(std::size_t index) const;
    void FlushPending();
    void Execute(const std::string& text);
    void BuildFields();
    const Value& ReadField(std::size_t index) const;
    void AssignField(std::size_t index, const Value& v);
    void CloseFromConnection();

    std::string source_;
    Connection* connection_ = nullptr;
    std::shared_ptr<ConnectionLink> link_;  // set while open
    std::unique_ptr<Cursor> cursor_;
    const std::vector<FieldInfo>* fieldInfo_ = nullptr;  // the cursor's, while open
    Fields fields_;
    long position_ = 0;  // 0-based; -1 BOF, RowCount() EOF
    int cursorType_ = -1;
    int lockType_ = -1;
    Mode mode_ = Mode::None;
    std::vector<std::optional<Value>> pending_;
};

inline Value Field::GetValue() const {
    return owner_->ReadField(index_);
}
inline const Value& Field::ValueRef() const {
    return owner_->ReadField(index_);
}

inline const FieldInfo& Field::Info() const {
    owner_->RequireOpen();
    return (*owner_->fieldInfo_)[index_];
}

}  // namespace feldwerk::data
