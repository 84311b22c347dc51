/*
 * Turns typed text into dates and amounts and back. The date box relies on an input mask and tells
 * blank, incomplete and valid entries apart on reading; the amount box refuses unsuitable
 * keystrokes through a validator and parses the text when asked.
 */
#include "forms/input_boxes.h"

#include <QRegularExpression>
#include <QValidator>

namespace forms {

DateBox::DateBox(QWidget* parent) : txt(parent) {
    setInputMask(kMask);
}

// The mask's dots are part of text() even in an empty box, so only digits count.
bool DateBox::isBlank() const {
    for (const QChar c : text())
        if (c.isDigit())
            return false;
    return true;
}

std::optional<engine::Date> DateBox::date() const {
    // Must precede the next check, because a blank mask is not acceptable input either.
    if (isBlank())
        return engine::Date::empty();
    if (!hasAcceptableInput())
        return std::nullopt; // a part of the date is missing
    auto d = engine::Date::parseGerman(text());
    if (d && d->isEmpty())
        return std::nullopt;
    return d;
}

void DateBox::setDate(const engine::Date& d) {
    setText(d.hasValue() ? d.toGerman() : QString());
}

namespace {

// Accepts what can still become an amount of the box: an optional minus, at most `whole` digits
// (dots between them group thousands) and at most two decimals after the comma.
class AmountValidator : public QValidator {
public:
    AmountValidator(int whole, QObject* parent) : QValidator(parent), whole_(whole) {}

    State validate(QString& input, int&) const override {
        static const QRegularExpression form(QStringLiteral("^\\s*-?([0-9.]*)(,([0-9]*))?\\s*$"));
        const auto m = form.match(input);
        if (!m.hasMatch())
            return Invalid;
        QString digits = m.captured(1);
        if (digits.startsWith(QLatin1Char('.')) || digits.contains(QStringLiteral("..")))
            return Invalid;
        digits.remove(QLatin1Char('.'));
        // Leading zeros do not count towards the limit: with four digits allowed, "0012" counts as
        // two and "1.234" as four, while "12345" is refused.
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        if (digits.size() > whole_ || m.captured(3).size() > 2)
            return Invalid;
        // Intermediate keeps a text that fits the form but does not parse yet, so typing can go
        // on.
        return input.trimmed().isEmpty() || engine::Money::parse(input) ? Acceptable : Intermediate;
    }

private:
    int whole_;
};

} // namespace

AmountBox::AmountBox(int wholeDigits, QWidget* parent) : txt(parent), wholeDigits_(wholeDigits) {
    setValidator(new AmountValidator(wholeDigits, this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

std::optional<engine::Money> AmountBox::money() const {
    if (text().trimmed().isEmpty())
        return std::nullopt;
    return engine::Money::parse(text());
}

void AmountBox::setMoney(std::optional<engine::Money> amount) {
    setText(amount ? amount->toString(2) : QString());
}

} // namespace forms
