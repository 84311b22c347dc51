// Conditions over compiled-in expressions (see Filter::fromExpression).
#include "engine/Filter.h"

namespace engine {

Filter Filter::fromExpression(const QString& sql, std::vector<Value> params, const QStringList& fields,
                              const QString& display) {
    Filter f;
    f.sql_ = sql;
    f.params_ = std::move(params);
    f.fields_ = fields;
    f.display_ = display;
    return f;
}

} // namespace engine
