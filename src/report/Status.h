// Outcome of a report-engine call: empty message on success, else a German message for the user
// and an optional detail (which record, which expression) for the error box.
#pragma once

#include <QString>

namespace report {

struct Status {
    QString message;
    QString detail;

    bool ok() const { return message.isEmpty(); }
    explicit operator bool() const { return ok(); }

    static Status success() { return {}; }
    static Status failure(QString message, QString detail = {}) {
        return Status{std::move(message), std::move(detail)};
    }
};

} // namespace report
