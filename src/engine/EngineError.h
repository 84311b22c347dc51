// Errors of the database engine. Engine calls return them in results; no exception leaves the engine.
#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace engine {

// Error numbers the program reacts to (the numbering users and forms know).
enum ErrorNumber : int {
    ErrFileNotFound = 1,      // a database file does not exist
    ErrFileInUse = 3,         // another process holds the file (busy, locked)
    ErrTypeMismatch = 9,      // a value does not fit the field's type
    ErrNotATable = 15,        // the file is not a database or is damaged
    ErrFileExists = 7,        // a new container would overwrite a file
    ErrIndexMismatch = 114,   // an index does not match its table
    ErrNotFound = 1002,       // unknown table, field, tag or view in the catalogue
    ErrGeneric = 1098,        // any other failure of the storage layer (SQLite text in detail)
    ErrWrite = 1105,          // error writing the file (disk full, I/O)
    ErrNullNotAllowed = 1581, // the field does not accept NULL
    ErrIndexMissing = 1707,   // a tag's index is missing
    ErrUniqueViolated = 1884, // uniqueness of a candidate or primary tag would be violated
};

struct EngineError {
    int number = ErrGeneric;
    QString message; // German text for the user
    QString detail;  // what failed: the statement, the file, the storage layer's own text
};

// Success or an EngineError.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(EngineError e) : err_(std::move(e)) {} // NOLINT: implicit on purpose (return an error)
    static Status success() { return {}; }

    bool ok() const { return !err_; }
    explicit operator bool() const { return ok(); }
    const EngineError& error() const { return *err_; }
    int number() const { return err_ ? err_->number : 0; }

private:
    std::optional<EngineError> err_;
};

// A value or an EngineError.
template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {} // NOLINT: implicit on purpose
    Result(EngineError e) : err_(std::move(e)) {} // NOLINT
    Result(Status s)
        : err_(s.ok() ? EngineError{ErrGeneric, QStringLiteral("Kein Ergebnis."), {}} : s.error()) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T& operator*() const& { return *value_; }
    T& operator*() & { return *value_; }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }
    const EngineError& error() const { return *err_; }
    int number() const { return err_ ? err_->number : 0; }
    Status status() const { return ok() ? Status{} : Status{*err_}; }

private:
    std::optional<T> value_;
    std::optional<EngineError> err_;
};

} // namespace engine
